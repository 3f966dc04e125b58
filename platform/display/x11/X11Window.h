#pragma once

#include "platform/display/Surface.h"
#include "platform/display/Window.h"
#include "platform/display/x11/ScreenLayout.h"
#include "platform/display/x11/XTypes.h"

namespace dioravel {

class FrameBuffer;
struct X11Atoms;

// A desktop window on an X server: typed as the desktop for the window manager, on every
// workspace, below other windows, left out of task bars and pagers, without decorations.
// Frames go through a FrameBuffer.
class X11Window final : public Window, private Surface {
public:
    // `area` is where the screen lies in root pixels.
    // Events are routed to the window through `context`, which holds the window under its id.
    static Result<std::unique_ptr<X11Window>> create(XConnection* display, const X11Atoms& atoms, int context,
        const Screen& screen, const PixelRect& area, MainQueue& queue, bool useShm);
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
    X11Window(const Screen& screen, MainQueue& queue, XConnection* display, int context, XResourceId window, _XGC* gc,
        std::unique_ptr<FrameBuffer> buffer);

    std::optional<DeviceBuffer> beginFrame() override;
    void endFrame() override;
    // Shows the buffer now, or once the server has finished reading it.
    void repaint();

    XConnection* m_display;
    int m_context;
    XResourceId m_window;
    _XGC* m_gc;
    std::unique_ptr<FrameBuffer> m_buffer;
    // Whether the buffer holds a frame, to repaint exposed parts without rendering again.
    bool m_hasFrame = false;
    // Exposed while the server still read the buffer: repainted once it is done.
    bool m_repaintPending = false;
};

}
