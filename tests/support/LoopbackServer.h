#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace dioravel::test {

// A scripted HTTP server on 127.0.0.1 (a port of its own), for clients under test: it answers
// the connections in the order they come, one script each, and keeps every request's bytes.
// Nothing leaves the machine.
class LoopbackServer {
public:
    struct Step {
        enum class Kind { send,
            stall,
            close,
            trickle };
        Kind kind;
        std::string bytes;

        static Step send(std::string bytes) { return { Kind::send, std::move(bytes) }; }
        // Holds the connection open, silent, until release() or the server's end.
        static Step stall() { return { Kind::stall, {} }; }
        // Drops the connection at once.
        static Step close() { return { Kind::close, {} }; }
        // Sends the bytes one at a time, a few milliseconds apart and over again, until the client
        // goes away, release() or the server's end: a server too slow for any deadline but a total one.
        static Step trickle(std::string bytes) { return { Kind::trickle, std::move(bytes) }; }
    };
    using Script = std::vector<Step>;
    // Picks a connection's script from its request.
    using Route = std::function<Script(const std::string& request)>;

    explicit LoopbackServer(std::vector<Script> connections);
    // Answers every connection at once, each on a thread of its own, with the script its request
    // routes to: for clients that send several requests side by side.
    explicit LoopbackServer(Route route);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const { return m_port; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port); }

    // The requests read so far, each whole: head and body.
    std::vector<std::string> requests() const;
    void release();

    // A response head for a body that runs until the connection closes.
    static std::string head(int status, const std::string& contentType = "text/event-stream");

private:
    void listen();
    void serve();
    // The script given, else the route's; then the connection is closed.
    void answer(int fd, const Script* script);
    std::optional<std::string> readRequest(int fd);
    void waitForRelease();
    void trickle(int fd, const std::string& bytes);

    int m_listener = -1;
    int m_port = 0;
    std::vector<Script> m_scripts;
    Route m_route;
    std::vector<std::thread> m_connections; // the serving thread's
    mutable std::mutex m_lock;
    std::condition_variable m_released;
    bool m_release = false;
    std::vector<std::string> m_requests;
    std::thread m_thread;
};

}
