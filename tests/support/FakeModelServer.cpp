/*
 * Runs an httplib server on a thread of its own and answers requests that carry a prompt from a
 * queue of scripted replies. The handler records the request and picks its reply under one mutex,
 * which reply(), requests() and release() also take, so a test can add replies and read requests
 * while the server runs.
 */
#include "tests/support/FakeModelServer.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace dioravel::test {

FakeModelServer::FakeModelServer()
    : m_server(std::make_unique<httplib::Server>())
{
    m_server->Post("/api/generate", [this](const httplib::Request& request, httplib::Response& response) {
        Request kept { request.path, {}, request.body };
        for (const auto& [name, value] : request.headers) {
            std::string lower = name;
            std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
            kept.headers[lower] = value;
        }
        // Parsing without exceptions turns a malformed body into a discarded value, which contains
        // nothing, so it gets the warm-up reply.
        bool judge = nlohmann::json::parse(request.body, nullptr, false).contains("prompt");
        Reply reply { 200, R"({"model":"m","response":"","done":true,"done_reason":"load"})" };
        {
            std::unique_lock guard(m_lock);
            m_requests.push_back(std::move(kept));
            if (judge && !m_replies.empty()) {
                // A used reply leaves the queue only once another stands behind it: with A and B
                // queued, three judge requests get A, B and B.
                if (m_frontUsed && m_replies.size() > 1)
                    m_replies.pop_front();
                reply = m_replies.front();
                m_frontUsed = true;
            }
            if (reply.stall) {
                // The wait gives up the lock, so other requests and release() can go on meanwhile.
                m_released.wait(guard, [this] { return m_release; });
                return;
            }
        }
        response.status = reply.status;
        response.set_content(reply.body, "application/json");
    });
    m_port = m_server->bind_to_any_port("127.0.0.1");
    if (m_port <= 0)
        std::abort();
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // stop() does nothing to a server that has not started running yet.
    while (!m_server->is_running())
        std::this_thread::yield();
}

FakeModelServer::~FakeModelServer()
{
    // A handler still stalled would keep the listening thread from ending, and the join would
    // hang.
    release();
    m_server->stop();
    m_thread.join();
}

std::string FakeModelServer::url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/api/generate"; }

void FakeModelServer::reply(Reply reply)
{
    std::lock_guard guard(m_lock);
    m_replies.push_back(std::move(reply));
}

FakeModelServer::Reply FakeModelServer::answer(const std::string& modelAnswer)
{
    nlohmann::json body = { { "model", "m" }, { "response", modelAnswer }, { "done", true } };
    return { 200, body.dump() };
}

std::vector<FakeModelServer::Request> FakeModelServer::requests() const
{
    std::lock_guard guard(m_lock);
    return m_requests;
}

void FakeModelServer::release()
{
    std::lock_guard guard(m_lock);
    m_release = true;
    m_released.notify_all();
}

}
