/*
 * Speaks HTTP over a bare loopback socket. RawConnection gathers everything it receives in one
 * growing buffer, and both of its read calls go through readWhileNot() with their own test of when
 * that buffer holds enough. rawRequest() builds on it: it sends one request, reads the head, then
 * reads the body by its length or up to the close, and splits the text into a RawReply.
 */
#include "tests/support/RawHttp.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace dioravel::test {

RawConnection::RawConnection(int port, std::chrono::seconds patience)
    : m_patience(patience)
{
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (m_fd >= 0 && ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(m_fd);
        // From here on -1 means not connected: sends and reads then do nothing, and rawRequest()
        // returns status 0.
        m_fd = -1;
    }
}

RawConnection::~RawConnection()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void RawConnection::send(std::string_view bytes)
{
    while (m_fd >= 0 && !bytes.empty()) {
        ssize_t n = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0)
            return;
        bytes.remove_prefix(std::size_t(n));
    }
}

// Checks the buffer before touching the socket, so bytes already received can satisfy a call at
// once. Each call gets the full patience anew, and polling in 100 ms slices lets the deadline be
// noticed while the peer is silent.
template<typename Enough>
const std::string& RawConnection::readWhileNot(Enough enough)
{
    auto deadline = std::chrono::steady_clock::now() + m_patience;
    while (m_fd >= 0 && !enough() && std::chrono::steady_clock::now() < deadline) {
        pollfd poller { m_fd, POLLIN, 0 };
        if (::poll(&poller, 1, 100) <= 0)
            continue;
        char buffer[4096];
        ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        m_received.append(buffer, std::size_t(n));
    }
    return m_received;
}

const std::string& RawConnection::readUntil(std::string_view marker, int count)
{
    return readWhileNot([&] {
        int found = 0;
        for (std::size_t at = m_received.find(marker); at != std::string::npos; at = m_received.find(marker, at + 1))
            ++found;
        // An empty marker is never enough, so such a call reads until the peer closes or the
        // patience runs out.
        return !marker.empty() && found >= count;
    });
}

const std::string& RawConnection::readBytes(std::size_t total)
{
    return readWhileNot([&] { return m_received.size() >= total; });
}

RawReply rawRequest(int port, std::string_view method, std::string_view target, std::string_view host,
    const std::map<std::string, std::string>& headers, std::string_view body, std::chrono::seconds patience)
{
    std::string request = std::string(method) + " " + std::string(target) + " HTTP/1.1\r\n";
    if (!host.empty())
        request += "Host: " + std::string(host) + "\r\n";
    for (const auto& [name, value] : headers)
        request += name + ": " + value + "\r\n";
    request += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
    request += body;
    RawConnection connection(port, patience);
    connection.send(request);
    // A reply with a length ends there (some servers keep the connection open); others at the close.
    std::string head = connection.readUntil("\r\n\r\n");
    // Lowering the case keeps every offset, so a position found here also fits the original head.
    std::string lowered = head;
    std::ranges::transform(lowered, lowered.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    std::size_t length = lowered.find("\r\ncontent-length:");
    std::size_t headEnd = head.find("\r\n\r\n");
    if (length != std::string::npos && headEnd != std::string::npos) {
        std::size_t bodyBytes = std::stoul(head.substr(length + 17));
        // The total counts from the connection's first byte: a head ending at 80 with a length of
        // 5 waits for 89 bytes.
        connection.readBytes(headEnd + 4 + bodyBytes);
    } else {
        connection.readUntil({});
    }
    const std::string& text = connection.received();
    RawReply reply;
    // Without a blank line headEnd is npos, so all the text becomes the head and the body stays
    // empty.
    reply.head = text.substr(0, headEnd);
    if (headEnd != std::string::npos)
        reply.body = text.substr(headEnd + 4);
    if (text.starts_with("HTTP/1.1 ") && text.size() >= 12)
        reply.status = std::stoi(text.substr(9, 3));
    return reply;
}

}
