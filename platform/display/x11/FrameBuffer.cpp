#include "platform/display/x11/FrameBuffer.h"

#include "platform/display/x11/ClipBands.h"
#include "platform/display/x11/ErrorTrap.h"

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
    if (useShm && XShmQueryExtension(display)) {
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
    const PixelBox whole { 0, 0, width(), height() };
    // Within the buffer, whose sides Renderer::maxSide bounds: they fit the protocol's shorts.
    auto area = [](const PixelBox& box) {
        return XRectangle { short(box.left), short(box.top), static_cast<unsigned short>(box.width()),
            static_cast<unsigned short>(box.height()) };
    };
    // Through the socket every box goes on its own.
    if (!sharesMemory()) {
        unclip(gc);
        for (const PixelBox& box : boxes) {
            XRectangle part = area(box.intersected(whole));
            if (part.width > 0 && part.height > 0)
                XPutImage(m_display, window, gc, m_image, part.x, part.y, part.x, part.y, part.width, part.height);
        }
        return;
    }
    // Shared pixels cost the server a request each: one put of the boxes' bounds, clipped to the
    // boxes, costs it one.
    ClipBands::band(boxes, whole, m_bands);
    if (m_bands.empty())
        return;
    bool asks = ++m_putsWithoutCompletion >= putsPerCompletion;
    if (asks) {
        m_inFlight = true;
        m_putsWithoutCompletion = 0;
    }
    PixelBox bounds;
    if (m_bands.size() == 1) {
        unclip(gc);
        bounds = m_bands.front();
    } else {
        m_clip.clear();
        for (const PixelBox& band : m_bands) {
            m_clip.push_back(area(band));
            bounds = bounds.united(band);
        }
        // The clip stays for the next frame, whose own replaces it: a request fewer a frame.
        XSetClipRectangles(m_display, gc, 0, 0, m_clip.data(), int(m_clip.size()), YXBanded);
        m_clipped = true;
    }
    XRectangle shown = area(bounds);
    XShmPutImage(m_display, window, gc, m_image, shown.x, shown.y, shown.x, shown.y, shown.width, shown.height,
        asks ? True : False);
}

void FrameBuffer::unclip(GC gc)
{
    if (!m_clipped)
        return;
    XSetClipMask(m_display, gc, None);
    m_clipped = false;
}

}
