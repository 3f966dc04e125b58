#pragma once

#include "platform/runloop/MainQueue.h"

#include <chrono>
#include <future>
#include <map>
#include <string>
#include <string_view>

namespace dioravel::test {

// A plain HTTP/1.1 client over one loopback connection, writing exactly the bytes a test gives,
// so that tests can send what no browser would (a foreign Host, a form body).
class RawConnection {
public:
    // Reads wait at most `patience` for what they ask.
    explicit RawConnection(int port, std::chrono::seconds patience = std::chrono::seconds(20));
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return m_fd >= 0; }
    void send(std::string_view bytes);
    // Reads until the text received so far holds `marker` `count` times, the peer closes, or the
    // patience runs out; returns everything received so far.
    const std::string& readUntil(std::string_view marker, int count = 1);
    // Reads until `total` bytes have come in all, with the same limits.
    const std::string& readBytes(std::size_t total);
    const std::string& received() const { return m_received; }

private:
    template<typename Enough>
    const std::string& readWhileNot(Enough enough);

    int m_fd = -1;
    std::chrono::seconds m_patience;
    std::string m_received;
};

struct RawReply {
    int status = 0;
    std::string head;
    std::string body;
};

// One request with "Connection: close"; `headers` go after the Host line ("Host" itself when
// `host` is empty is left out). The reply is read to the end, waiting at most `patience` for it.
RawReply rawRequest(int port, std::string_view method, std::string_view target, std::string_view host,
    const std::map<std::string, std::string>& headers = {}, std::string_view body = {},
    std::chrono::seconds patience = std::chrono::seconds(20));

// Runs `work` on a thread of its own while this thread runs the queue, until it is done.
template<typename Work>
auto whileRunning(MainQueue& queue, Work work)
{
    auto result = std::async(std::launch::async, std::move(work));
    while (result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        queue.runOnce(0.01);
    return result.get();
}

}
