/*
 * Plays scripted responses over plain sockets, with one thread accepting connections. With a list
 * of scripts that thread also answers, one connection after another; with a route each connection
 * gets its own thread. Either way answer() reads the whole request, then runs the script's steps
 * and closes the socket. The recorded requests and the release flag are shared under one mutex,
 * and release() wakes stalled and trickling connections alike.
 */
#include "tests/support/LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

namespace dioravel::test {

LoopbackServer::LoopbackServer(std::vector<Script> connections)
    : m_scripts(std::move(connections))
{
    listen();
}

LoopbackServer::LoopbackServer(Route route)
    : m_route(std::move(route))
{
    listen();
}

void LoopbackServer::listen()
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, which getsockname() then reads back.
    address.sin_port = 0;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(m_listener, 8) != 0)
        std::abort();
    socklen_t length = sizeof address;
    ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { serve(); });
}

LoopbackServer::~LoopbackServer()
{
    release();
    ::shutdown(m_listener, SHUT_RDWR);
    ::close(m_listener);
    // Only the serving thread adds to m_connections, so it has to end before the list is walked.
    m_thread.join();
    for (std::thread& connection : m_connections)
        connection.join();
}

std::vector<std::string> LoopbackServer::requests() const
{
    std::lock_guard guard(m_lock);
    return m_requests;
}

void LoopbackServer::release()
{
    std::lock_guard guard(m_lock);
    m_release = true;
    m_released.notify_all();
}

std::string LoopbackServer::head(int status, const std::string& contentType)
{
    return "HTTP/1.1 " + std::to_string(status) + " Status\r\nContent-Type: " + contentType + "\r\nConnection: close\r\n\r\n";
}

void LoopbackServer::waitForRelease()
{
    std::unique_lock guard(m_lock);
    m_released.wait(guard, [this] { return m_release; });
}

std::optional<std::string> LoopbackServer::readRequest(int fd)
{
    std::string request;
    char buffer[4096];
    std::size_t expected = std::string::npos;
    while (expected == std::string::npos || request.size() < expected) {
        pollfd waiting { fd, POLLIN, 0 };
        // The ten seconds apply to each wait for more bytes, not to the request as a whole. A
        // request that is cut short is not recorded.
        if (::poll(&waiting, 1, 10000) <= 0)
            return std::nullopt;
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            return std::nullopt;
        request.append(buffer, std::size_t(n));
        std::size_t end = request.find("\r\n\r\n");
        if (expected == std::string::npos && end != std::string::npos) {
            std::size_t body = 0;
            std::size_t field = request.find("Content-Length: ");
            if (field != std::string::npos && field < end)
                body = std::size_t(std::strtoull(request.c_str() + field + 16, nullptr, 10));
            // The blank line's 4 bytes count too: a head ending at offset 100 with a
            // Content-Length of 20 makes 124 bytes. Without that field the body counts as empty.
            expected = end + 4 + body;
        }
    }
    std::lock_guard guard(m_lock);
    m_requests.push_back(request);
    return request;
}

void LoopbackServer::serve()
{
    if (m_route) {
        for (int fd; (fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;)
            m_connections.emplace_back([this, fd] { answer(fd, nullptr); });
        return;
    }
    // A connection whose request fails to arrive still uses up its script.
    for (const Script& script : m_scripts) {
        int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            return;
        answer(fd, &script);
    }
}

void LoopbackServer::answer(int fd, const Script* script)
{
    int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    if (std::optional<std::string> request = readRequest(fd)) {
        Script routed = script ? Script() : m_route(*request);
        for (const Step& step : script ? *script : routed) {
            if (step.kind == Step::Kind::close)
                break;
            if (step.kind == Step::Kind::stall) {
                waitForRelease();
                // Steps after a stall still run once it is released, whereas close and trickle end
                // the script.
                continue;
            }
            if (step.kind == Step::Kind::trickle) {
                trickle(fd, step.bytes);
                break;
            }
            std::size_t sent = 0;
            while (sent < step.bytes.size()) {
                // MSG_NOSIGNAL makes a client that has gone away a failed send instead of a
                // SIGPIPE that would kill the test process.
                ssize_t n = ::send(fd, step.bytes.data() + sent, step.bytes.size() - sent, MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += std::size_t(n);
            }
        }
    }
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
}

void LoopbackServer::trickle(int fd, const std::string& bytes)
{
    std::unique_lock guard(m_lock);
    // The lock is held while the flag is checked and dropped around the send, so a slow send
    // cannot block release(). The index wraps: "ab" goes out as a, b, a, b.
    for (std::size_t next = 0; !bytes.empty() && !m_release; next = (next + 1) % bytes.size()) {
        guard.unlock();
        bool sent = ::send(fd, bytes.data() + next, 1, MSG_NOSIGNAL) == 1;
        guard.lock();
        if (!sent)
            return;
        // A release() cuts this pause short, and the loop condition then ends the trickle.
        m_released.wait_for(guard, std::chrono::milliseconds(5));
    }
}

}
