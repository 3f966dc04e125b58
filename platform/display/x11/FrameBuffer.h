#pragma once

#include "platform/base/Result.h"
#include "platform/stage/Renderer.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <memory>
#include <span>
#include <vector>

namespace dioravel {

// The pixels of one window in the server's format, shown through shared memory when the server
// offers it (no copy through the socket), else through XPutImage.
class FrameBuffer {
public:
    // `useShm` false skips shared memory; a failed attach falls back as well. The visual must
    // hold 8-bit channels in RGBX or BGRX byte order, as 24- and 32-bit desktops do.
    static Result<std::unique_ptr<FrameBuffer>> create(::Display* display, const XVisualInfo& visual,
        int width, int height, bool useShm);
    ~FrameBuffer();
    FrameBuffer(const FrameBuffer&) = delete;
    FrameBuffer& operator=(const FrameBuffer&) = delete;

    int width() const { return m_image->width; }
    int height() const { return m_image->height; }
    bool sharesMemory() const { return m_segment.shmaddr != nullptr; }

    // Puts between two that ask the server to say when it is done. The server handles a
    // connection's requests in order, so a box written before its put has been read shows, at
    // worst and for one frame, the newer pixels that the box's next put sends anyway; asking now
    // and then only bounds how far frames run ahead of a slow server, without waking the program
    // for every frame's answer.
    static constexpr int putsPerCompletion = 16;

    // The server has not answered the last put that asked; the next frame waits for it.
    bool busy() const { return m_inFlight; }
    // To be called on the server's ShmCompletion for this buffer.
    void completed() { m_inFlight = false; }
    // The event type of ShmCompletion on this connection.
    static int completionEvent(::Display* display);

    // The pixels, for the renderer to draw into; they hold the last frame once one was drawn.
    DeviceBuffer pixels();
    // Shows the boxes of the buffer in `window`, at the same place, or the whole buffer.
    void put(::Window window, GC gc, std::span<const PixelBox> boxes);
    void put(::Window window, GC gc);

private:
    FrameBuffer(::Display* display, PixelOrder order);

    ::Display* m_display;
    PixelOrder m_order;
    XImage* m_image = nullptr;
    XShmSegmentInfo m_segment {};
    // The shared-memory extension's request code.
    int m_shmOpcode = 0;
    bool m_inFlight = false;
    int m_putsWithoutCompletion = 0;
    // Kept between frames so that a put allocates nothing.
    std::vector<PixelBox> m_shown;
    // Whether the renderer was handed the pixels before: nothing else writes them.
    bool m_handedOut = false;
};

}
