#pragma once

#include "platform/base/Result.h"
#include "platform/display/wayland/FrameChanges.h"
#include "platform/stage/Renderer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

struct wl_buffer;
struct wl_shm;

namespace dioravel {

// The frames of one surface: the renderer draws into pixels of our own, which always hold the
// last frame, and each frame's changed boxes go to a shared-memory buffer the compositor is not
// reading, together with what changed since that buffer last got a frame. The compositor reads a
// buffer until it releases it (some hold the shown one until the next replaces it), so a few
// buffers take turns.
class ShmBuffers {
public:
    // At most this many in the compositor's hands at once; a frame waits when all are.
    static constexpr std::size_t maxBuffers = 3;

    // Pixels in `order`: XBGR8888 for rgba, XRGB8888 for bgra.
    ShmBuffers(wl_shm* shm, int width, int height, PixelOrder order);
    ~ShmBuffers();
    ShmBuffers(const ShmBuffers&) = delete;
    ShmBuffers& operator=(const ShmBuffers&) = delete;

    // The pixels to draw the next frame into, or nothing while the compositor holds every
    // buffer (or memory for a new one cannot be had).
    std::optional<DeviceBuffer> acquire();
    // The buffer for the compositor, brought up to the frame that changed these boxes.
    wl_buffer* submit(std::span<const PixelBox> changed);

private:
    struct Buffer;
    Result<std::unique_ptr<Buffer>> make();
    void copy(const PixelBox& box, Buffer& into) const;

    wl_shm* m_shm;
    int m_width;
    int m_height;
    std::size_t m_stride;
    PixelOrder m_order;
    std::vector<std::uint8_t> m_pixels;
    bool m_drawn = false;
    std::vector<std::unique_ptr<Buffer>> m_buffers;
    Buffer* m_acquired = nullptr;
    // Enough of the latest frames to bring any buffer up; a buffer knows which frame it holds.
    FrameChanges m_changes { maxBuffers };
    bool m_failureReported = false;
};

}
