#include "platform/display/wayland/ShmBuffers.h"

#include "platform/base/Log.h"

#include <wayland-client.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace dioravel {

struct ShmBuffers::Buffer {
    wl_buffer* buffer = nullptr;
    std::uint8_t* pixels = nullptr;
    std::size_t bytes = 0;
    bool busy = false;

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

}

ShmBuffers::ShmBuffers(wl_shm* shm, int width, int height)
    : m_shm(shm)
    , m_width(width)
    , m_height(height)
    , m_stride(std::size_t(width) * 4)
{
}

ShmBuffers::~ShmBuffers() = default;

Result<std::unique_ptr<ShmBuffers::Buffer>> ShmBuffers::make()
{
    auto made = std::make_unique<Buffer>();
    made->bytes = m_stride * std::size_t(m_height);
    int fd = memfd_create("dioravel-frame", MFD_CLOEXEC);
    if (fd < 0)
        return Error { std::string("no shared memory: ") + std::strerror(errno) };
    if (ftruncate(fd, off_t(made->bytes)) != 0) {
        int error = errno;
        close(fd);
        return Error { std::string("no shared memory: ") + std::strerror(error) };
    }
    void* mapped = mmap(nullptr, made->bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (mapped == MAP_FAILED) {
        int error = errno;
        close(fd);
        return Error { std::string("no shared memory: ") + std::strerror(error) };
    }
    made->pixels = static_cast<std::uint8_t*>(mapped);
    wl_shm_pool* pool = wl_shm_create_pool(m_shm, fd, int(made->bytes));
    // XRGB8888 is a little-endian word: bytes B, G, R, X, as the renderer's bgra order writes them.
    made->buffer = wl_shm_pool_create_buffer(pool, 0, m_width, m_height, int(m_stride), WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    wl_buffer_add_listener(made->buffer, &shmBufferListener, &made->busy);
    return made;
}

std::optional<DeviceBuffer> ShmBuffers::acquire()
{
    Buffer* chosen = nullptr;
    if (m_last && !m_last->busy)
        chosen = m_last;
    for (auto& buffer : m_buffers) {
        if (!chosen && !buffer->busy)
            chosen = buffer.get();
    }
    if (!chosen && m_buffers.size() < maxBuffers) {
        auto made = make();
        if (!made) {
            if (!m_failureReported)
                Log::topic("wayland", made.error().message);
            m_failureReported = true;
            return std::nullopt;
        }
        chosen = made->get();
        m_buffers.push_back(std::move(*made));
    }
    if (!chosen)
        return std::nullopt;
    // The compositor only reads the last buffer, so copying from it while it holds it is safe.
    if (m_last && chosen != m_last)
        std::memcpy(chosen->pixels, m_last->pixels, chosen->bytes);
    m_acquired = chosen;
    return DeviceBuffer { chosen->pixels, m_width, m_height, m_stride, PixelOrder::bgra, m_last != nullptr };
}

wl_buffer* ShmBuffers::submit()
{
    m_acquired->busy = true;
    m_last = m_acquired;
    return m_acquired->buffer;
}

}
