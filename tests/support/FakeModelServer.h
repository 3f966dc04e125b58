#pragma once

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace dioravel::test {

// A local model server on 127.0.0.1 (a port of its own) that answers the generate endpoint as the
// real one does: warm-up requests (no "prompt") get a short done reply, judge requests the scripted
// replies in order (the last one again once they run out). Every request is kept.
class FakeModelServer {
public:
    struct Reply {
        int status = 200;
        std::string body;
        bool stall = false; // holds the request open, silent, until release() or the server's end
    };
    struct Request {
        std::string path;
        std::map<std::string, std::string> headers; // names lower-cased
        std::string body;
    };

    FakeModelServer();
    ~FakeModelServer();
    FakeModelServer(const FakeModelServer&) = delete;
    FakeModelServer& operator=(const FakeModelServer&) = delete;

    // The generate endpoint's whole address.
    std::string url() const;
    int port() const { return m_port; }

    void reply(Reply reply);
    // Status 200 with the model's answer as the "response" string.
    static Reply answer(const std::string& modelAnswer);

    std::vector<Request> requests() const;
    void release();

private:
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
    mutable std::mutex m_lock;
    std::condition_variable m_released;
    bool m_release = false;
    std::deque<Reply> m_replies;
    bool m_frontUsed = false;
    std::vector<Request> m_requests;
};

}
