/*
 * Keeps one picture in ordinary memory and up to maxBuffers shared-memory copies of it that take
 * turns with the compositor. acquire() picks or makes a free buffer but returns the picture to
 * draw into, not that buffer's memory. submit() then copies over what the buffer has missed and
 * marks it busy until the compositor's release event clears the flag. It writes to the buffer
 * acquire() chose, so it may be called only after an acquire() that returned pixels.
 */
#include "platform/display/wayland/ShmBuffers.h"

#include "platform/base/Log.h"

#include <wayland-client.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace dioravel {

struct ShmBuffers::Buffer {
    wl_buffer* buffer = nullptr;
    std::uint8_t* pixels = nullptr;
    std::size_t bytes = 0;
    // Set by submit() and cleared by releaseShmBuffer() through a pointer to this very field, so a
    // Buffer must keep its address; that is why m_buffers holds pointers.
    bool busy = false;
    // The frame it holds; 0 for none.
    std::uint64_t frame = 0;

    ~Buffer()
    {
        if (buffer)
            wl_buffer_destroy(buffer);
        if (pixels)
            munmap(pixels, bytes);
    }
};

namespace {

void releaseShmBuffer(void* data, wl_buffer*)
{
    *static_cast<bool*>(data) = false;
}

const wl_buffer_listener shmBufferListener = { .release = releaseShmBuffer };

Error shmError(int error)
{
    return Error { std::string("no shared memory: ") + std::strerror(error) };
}

}

ShmBuffers::ShmBuffers(wl_shm* shm, int width, int height, PixelOrder order)
    : m_shm(shm)
    , m_width(width)
    , m_height(height)
    , m_stride(std::size_t(width) * 4)
    , m_order(order)
    , m_pixels(m_stride * std::size_t(height))
{
}

ShmBuffers::~ShmBuffers() = default;

Result<std::unique_ptr<ShmBuffers::Buffer>> ShmBuffers::make()
{
    auto made = std::make_unique<Buffer>();
    made->bytes = m_pixels.size();
    int fd = memfd_create("dioravel-frame", MFD_CLOEXEC);
    if (fd < 0)
        return shmError(errno);
    if (ftruncate(fd, off_t(made->bytes)) != 0) {
        // Saved first, since close() may overwrite errno.
        int error = errno;
        close(fd);
        return shmError(error);
    }
    void* mapped = mmap(nullptr, made->bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (mapped == MAP_FAILED) {
        int error = errno;
        close(fd);
        return shmError(error);
    }
    made->pixels = static_cast<std::uint8_t*>(mapped);
    wl_shm_pool* pool = wl_shm_create_pool(m_shm, fd, int(made->bytes));
    // Formats are little-endian words: XBGR8888 is bytes R, G, B, X, the rgba order; XRGB8888
    // bytes B, G, R, X, the bgra order.
    auto format = m_order == PixelOrder::rgba ? WL_SHM_FORMAT_XBGR8888 : WL_SHM_FORMAT_XRGB8888;
    made->buffer = wl_shm_pool_create_buffer(pool, 0, m_width, m_height, int(m_stride), format);
    wl_shm_pool_destroy(pool);
    // The mapping and the compositor's pool keep the memory alive without the descriptor, and the
    // buffer outlives its pool object.
    close(fd);
    wl_buffer_add_listener(made->buffer, &shmBufferListener, &made->busy);
    return made;
}

std::optional<DeviceBuffer> ShmBuffers::acquire()
{
    m_acquired = nullptr;
    // If the free buffers hold frames 6 and 7 while the one with 8 is busy, 7 is taken. A new
    // buffer is made only when none is free.
    for (auto& buffer : m_buffers) {
        // The one a frame behind costs the least to bring up.
        if (!buffer->busy && (!m_acquired || buffer->frame > m_acquired->frame))
            m_acquired = buffer.get();
    }
    if (!m_acquired && m_buffers.size() < maxBuffers) {
        auto made = make();
        if (!made) {
            if (!m_failureReported)
                Log::topic("display", made.error().message);
            m_failureReported = true;
            return std::nullopt;
        }
        m_acquired = made->get();
        m_buffers.push_back(std::move(*made));
    }
    if (!m_acquired)
        return std::nullopt;
    return DeviceBuffer { m_pixels.data(), m_width, m_height, m_stride, m_order, m_drawn };
}

wl_buffer* ShmBuffers::submit(std::span<const PixelBox> changed)
{
    m_drawn = true;
    Buffer& buffer = *m_acquired;
    // This frame is added before since() is asked, so that its own boxes are among those copied.
    // When since() has no list for the buffer's frame, the whole picture is copied instead.
    std::uint64_t frame = m_changes.add(changed);
    if (auto boxes = m_changes.since(buffer.frame)) {
        for (const PixelBox& box : *boxes)
            copy(box, buffer);
    } else {
        std::memcpy(buffer.pixels, m_pixels.data(), buffer.bytes);
    }
    buffer.frame = frame;
    buffer.busy = true;
    return buffer.buffer;
}

void ShmBuffers::copy(const PixelBox& box, Buffer& into) const
{
    // Clipping keeps the row copies inside both pixel blocks, which share one stride. In a picture
    // 100 wide, a box at left 10, top 2 starts at byte 2 * 400 + 10 * 4 = 840.
    PixelBox clipped = box.intersected({ 0, 0, m_width, m_height });
    if (clipped.isEmpty())
        return;
    std::size_t offset = std::size_t(clipped.top) * m_stride + std::size_t(clipped.left) * 4;
    std::size_t bytes = std::size_t(clipped.width()) * 4;
    for (int row = clipped.top; row < clipped.bottom; ++row, offset += m_stride)
        std::memcpy(into.pixels + offset, m_pixels.data() + offset, bytes);
}

}
