#pragma once

#include "platform/display/Surface.h"
#include "platform/display/Window.h"
#include "platform/display/x11/ScreenLayout.h"
#include "platform/display/x11/XTypes.h"

#include <cstdint>
#include <set>

namespace dioravel {

class FrameBuffer;
class StackingWatch;
struct X11Atoms;

// A desktop window on an X server: typed as the desktop for the window manager, on every
// workspace, below other windows, left out of task bars and pagers, without decorations.
// Frames go through a FrameBuffer.
class X11Window final : public Window, private Surface {
public:
    // `area` is where the screen lies in root pixels.
    // Events are routed to the window through `context`, which holds the window under its id;
    // `stacking` tells it when other windows cover it, and must outlive it.
    static Result<std::unique_ptr<X11Window>> create(XConnection* display, const X11Atoms& atoms, int context,
        StackingWatch& stacking, const Screen& screen, const PixelRect& area, MainQueue& queue, bool useShm);
    ~X11Window() override;

    void orderFront() override;
    void orderOut() override;
    std::uint64_t number() const override { return m_window; }

    XResourceId id() const { return m_window; }
    bool sharesMemory() const;

    // An event for this window from the connection.
    void handle(const XEventData& event);
    // The server is done reading the last frame.
    void frameCompleted();

private:
    X11Window(const Screen& screen, const PixelRect& area, MainQueue& queue, XConnection* display, int context,
        StackingWatch& stacking, XResourceId window, _XGC* gc, std::unique_ptr<FrameBuffer> buffer);

    std::optional<DeviceBuffer> beginFrame() override;
    void endFrame(std::span<const PixelBox> changed) override;
    // Shows the whole buffer now, or once the server has finished reading it.
    void repaint();
    // Back under every window, where a program raised it and no window manager keeps it down.
    void stayBelow(XResourceId sibling);
    void updateCovered();
    void key(const XEventData& event, bool pressed);

    XConnection* m_display;
    int m_context;
    StackingWatch& m_stacking;
    XResourceId m_window;
    _XGC* m_gc;
    std::unique_ptr<FrameBuffer> m_buffer;
    // Whether the buffer holds a frame, to repaint exposed parts without rendering again.
    bool m_hasFrame = false;
    // Exposed while the server still read the buffer: repainted once it is done.
    bool m_repaintPending = false;
    // Either source saying so pauses: the server where it reports visibility, which it does not
    // for windows a compositing manager redirects; our own reading of the stacking order.
    bool m_obscured = false;
    bool m_stackedUnder = false;
    // Keys pressed and not yet released, to tell the keyboard's repeats.
    std::set<std::uint16_t> m_heldKeys;
};

}
