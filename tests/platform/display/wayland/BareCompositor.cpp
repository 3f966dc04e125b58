#include "tests/platform/display/wayland/BareCompositor.h"

#include <wayland-server.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace dioravel::test {

namespace {

// How long the thread waits for events before it looks whether it should stop.
constexpr int bareCompositorPollMs = 10;

// The compositor's requests (surfaces, regions) are never sent by a client that finds no layer
// shell, so its objects need no implementation.
void bindBareCompositor(wl_client* client, void*, std::uint32_t version, std::uint32_t id)
{
    wl_resource_create(client, &wl_compositor_interface, int(version), id);
}

}

BareCompositor::BareCompositor()
    : m_name((m_folder / "wayland-bare").string())
{
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, m_name.c_str(), sizeof address.sun_path - 1);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 4) != 0)
        throw std::runtime_error("no socket for the bare compositor at " + m_name);
    m_display = wl_display_create();
    wl_display_add_socket_fd(m_display, fd);
    wl_global_create(m_display, &wl_compositor_interface, 4, nullptr, bindBareCompositor);
    wl_display_init_shm(m_display);
    m_thread = std::thread([this] {
        wl_event_loop* loop = wl_display_get_event_loop(m_display);
        while (!m_stopping) {
            wl_event_loop_dispatch(loop, bareCompositorPollMs);
            wl_display_flush_clients(m_display);
        }
    });
}

BareCompositor::~BareCompositor()
{
    m_stopping = true;
    m_thread.join();
    wl_display_destroy(m_display);
}

}
