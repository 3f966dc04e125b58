#pragma once

#include "platform/base/Result.h"
#include "platform/stage/Renderer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct wl_buffer;
struct wl_shm;

namespace dioravel {

// Shared-memory buffers of one surface, reused from frame to frame. The compositor reads a
// buffer until it releases it; a frame goes into a free one that first gets the last frame's
// pixels, so the renderer can always draw only what changed.
class ShmBuffers {
public:
    // At most this many in the compositor's hands at once; a frame waits when all are.
    static constexpr std::size_t maxBuffers = 3;

    ShmBuffers(wl_shm* shm, int width, int height);
    ~ShmBuffers();
    ShmBuffers(const ShmBuffers&) = delete;
    ShmBuffers& operator=(const ShmBuffers&) = delete;

    // A buffer for the next frame holding the last frame, or nothing while the compositor holds
    // them all (or memory for a new one cannot be had).
    std::optional<DeviceBuffer> acquire();
    // The buffer of the last acquire, now handed to the compositor.
    wl_buffer* submit();

private:
    struct Buffer;
    Result<std::unique_ptr<Buffer>> make();

    wl_shm* m_shm;
    int m_width;
    int m_height;
    std::size_t m_stride;
    std::vector<std::unique_ptr<Buffer>> m_buffers;
    Buffer* m_acquired = nullptr;
    // The buffer that holds the newest frame drawn; null before the first.
    Buffer* m_last = nullptr;
    bool m_failureReported = false;
};

}
