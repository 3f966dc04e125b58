#include "platform/display/x11/FrameBuffer.h"

#include "platform/display/x11/ErrorTrap.h"

#include <X11/Xlibint.h>
#include <X11/extensions/shmproto.h>
// Xlib's internal header defines these as macros, which would hide std::min and std::max.
#undef min
#undef max

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace dioravel {

namespace {

constexpr int bitsPerPixel = 32;

// The byte order of the visual's pixels in memory, when the renderer can write it.
std::optional<PixelOrder> orderOf(const XVisualInfo& visual, int byteOrder)
{
    unsigned long red = visual.red_mask;
    unsigned long blue = visual.blue_mask;
    if (visual.green_mask != 0xFF00 || byteOrder != LSBFirst)
        return std::nullopt;
    if (red == 0xFF && blue == 0xFF0000)
        return PixelOrder::rgba;
    if (red == 0xFF0000 && blue == 0xFF)
        return PixelOrder::bgra;
    return std::nullopt;
}

// The segment is marked for removal as soon as the server has attached it, so the kernel frees
// it when both sides let go, even if the program is killed.
bool attachSegment(::Display* display, XShmSegmentInfo& segment, std::size_t bytes)
{
    segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (segment.shmid < 0)
        return false;
    void* address = shmat(segment.shmid, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
        shmctl(segment.shmid, IPC_RMID, nullptr);
        return false;
    }
    segment.shmaddr = static_cast<char*>(address);
    segment.readOnly = False;
    bool attached;
    {
        ErrorTrap trap(display);
        attached = XShmAttach(display, &segment) && trap.sync() == Success;
    }
    shmctl(segment.shmid, IPC_RMID, nullptr);
    if (!attached) {
        shmdt(segment.shmaddr);
        segment.shmaddr = nullptr;
    }
    return attached;
}

}

int FrameBuffer::completionEvent(::Display* display)
{
    return XShmGetEventBase(display) + ShmCompletion;
}

FrameBuffer::FrameBuffer(::Display* display, PixelOrder order)
    : m_display(display)
    , m_order(order)
{
}

Result<std::unique_ptr<FrameBuffer>> FrameBuffer::create(::Display* display, const XVisualInfo& visual,
    int width, int height, bool useShm)
{
    if (width <= 0 || height <= 0 || width > Renderer::maxSide || height > Renderer::maxSide)
        return Error { "no frame buffer of " + std::to_string(width) + "x" + std::to_string(height) };
    auto order = visual.c_class == TrueColor ? orderOf(visual, ImageByteOrder(display)) : std::nullopt;
    if (!order)
        return Error { "the screen's visual is not 8-bit RGB in a 32-bit pixel" };

    std::unique_ptr<FrameBuffer> buffer(new FrameBuffer(display, *order));
    int unused = 0;
    if (useShm && XQueryExtension(display, SHMNAME, &buffer->m_shmOpcode, &unused, &unused)) {
        XImage* image = XShmCreateImage(display, visual.visual, visual.depth, ZPixmap, nullptr, &buffer->m_segment,
            width, height);
        if (image && image->bits_per_pixel == bitsPerPixel
            && attachSegment(display, buffer->m_segment, std::size_t(image->bytes_per_line) * height)) {
            image->data = buffer->m_segment.shmaddr;
            buffer->m_image = image;
            return buffer;
        }
        if (image)
            XDestroyImage(image);
    }

    XImage* image = XCreateImage(display, visual.visual, visual.depth, ZPixmap, 0, nullptr, width, height,
        bitsPerPixel, 0);
    if (!image)
        return Error { "could not make an image of " + std::to_string(width) + "x" + std::to_string(height) };
    buffer->m_image = image;
    if (image->bits_per_pixel != bitsPerPixel)
        return Error { "the screen does not use 32 bits a pixel" };
    image->data = static_cast<char*>(std::calloc(std::size_t(image->bytes_per_line), height));
    if (!image->data)
        return Error { "out of memory for a frame buffer" };
    return buffer;
}

FrameBuffer::~FrameBuffer()
{
    if (!m_image)
        return;
    if (sharesMemory()) {
        // The segment is already marked for removal; the kernel frees it once the server lets go.
        XShmDetach(m_display, &m_segment);
        m_image->data = nullptr;
        shmdt(m_segment.shmaddr);
    }
    XDestroyImage(m_image);
}

DeviceBuffer FrameBuffer::pixels()
{
    bool holdsLastFrame = m_handedOut;
    m_handedOut = true;
    return { reinterpret_cast<std::uint8_t*>(m_image->data), m_image->width, m_image->height,
        std::size_t(m_image->bytes_per_line), m_order, holdsLastFrame };
}

void FrameBuffer::put(::Window window, GC gc)
{
    const PixelBox whole { 0, 0, width(), height() };
    put(window, gc, { &whole, 1 });
}

void FrameBuffer::put(::Window window, GC gc, std::span<const PixelBox> boxes)
{
    // A put of each box, never one of their bounds under a clip: the server reports a clipped
    // put's damage as its whole rectangle, and a compositor would redraw all of it.
    const PixelBox whole { 0, 0, width(), height() };
    m_shown.clear();
    for (const PixelBox& box : boxes) {
        PixelBox part = box.intersected(whole);
        if (!part.isEmpty())
            m_shown.push_back(part);
    }
    if (m_shown.empty())
        return;
    if (!sharesMemory()) {
        for (const PixelBox& box : m_shown)
            XPutImage(m_display, window, gc, m_image, box.left, box.top, box.left, box.top, unsigned(box.width()), unsigned(box.height()));
        return;
    }
    bool asks = ++m_putsWithoutCompletion >= putsPerCompletion;
    if (asks) {
        m_inFlight = true;
        m_putsWithoutCompletion = 0;
    }
    // The requests XShmPutImage makes, all under one lock of the connection: a frame puts up to
    // a few hundred boxes, and a call for each cost several times its request.
    ::Display* dpy = m_display;
    // What every request of the frame says; each then gets its box.
    xShmPutImageReq common {};
    common.reqType = CARD8(m_shmOpcode);
    common.shmReqType = X_ShmPutImage;
    common.length = sz_xShmPutImageReq >> 2;
    common.drawable = window;
    common.gc = XGContextFromGC(gc);
    common.totalWidth = CARD16(m_image->width);
    common.totalHeight = CARD16(m_image->height);
    common.depth = CARD8(m_image->depth);
    common.format = CARD8(m_image->format);
    common.sendEvent = xFalse;
    common.shmseg = m_segment.shmseg;
    common.offset = CARD32(m_image->data - m_segment.shmaddr);
    LockDisplay(dpy);
    FlushGC(dpy, gc);
    xShmPutImageReq* request = nullptr;
    for (const PixelBox& box : m_shown) {
        GetReq(ShmPutImage, request);
        *request = common;
        request->srcX = CARD16(box.left);
        request->srcY = CARD16(box.top);
        request->srcWidth = CARD16(box.width());
        request->srcHeight = CARD16(box.height());
        request->dstX = INT16(box.left);
        request->dstY = INT16(box.top);
    }
    // The server handles them in order: the last one's completion tells that all are done. That
    // request is still in the connection's buffer: no other was made after it.
    if (asks)
        request->sendEvent = xTrue;
    UnlockDisplay(dpy);
    SyncHandle();
}

}
