#include "platform/net/LocalServer.h"

#include "platform/runloop/MainQueue.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <sys/random.h>
#include <thread>

namespace dioravel {

namespace {

constexpr std::size_t tokenBytes = 16;
constexpr const char* loopbackHost = "127.0.0.1";

std::string newToken()
{
    unsigned char bytes[tokenBytes];
    std::size_t got = 0;
    while (got < tokenBytes) {
        ssize_t n = getrandom(bytes + got, tokenBytes - got, 0);
        if (n > 0)
            got += std::size_t(n);
    }
    static constexpr char digits[] = "0123456789abcdef";
    std::string token;
    for (unsigned char byte : bytes) {
        token += digits[byte >> 4];
        token += digits[byte & 15];
    }
    return token;
}

std::string lowered(std::string_view text)
{
    std::string out(text);
    std::ranges::transform(out, out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

// The media type without its parameters: "application/json; charset=utf-8" is JSON.
bool isJson(const std::string& contentType)
{
    std::string_view type = contentType;
    type = type.substr(0, type.find(';'));
    while (!type.empty() && type.back() == ' ')
        type.remove_suffix(1);
    return lowered(type) == "application/json";
}

void refuse(httplib::Response& response, int status, const char* why)
{
    response.status = status;
    response.set_content(std::string("{\"error\":\"") + why + "\"}", "application/json");
}

}

struct LocalServer::State : std::enable_shared_from_this<State> {
    MainQueue& queue;
    Handler handler;
    Timing timing;
    httplib::Server server;
    std::thread listener;
    std::string token;
    int port = 0;

    std::mutex lock;
    std::condition_variable changed;
    bool stopping = false;
    std::uint64_t version = 0;
    std::string data;
    int streams = 0;
    std::shared_ptr<std::function<void(int)>> streamsObserver = std::make_shared<std::function<void(int)>>();

    State(MainQueue& q, Handler h, Timing t) : queue(q), handler(std::move(h)), timing(t) { }

    std::string origin() const { return std::string("http://") + loopbackHost + ":" + std::to_string(port); }

    // The path after "/<token>/", or none when the token is not there.
    std::optional<std::string> pathAfterToken(const std::string& path) const
    {
        if (path.size() < token.size() + 2 || path[0] != '/' || path[token.size() + 1] != '/')
            return std::nullopt;
        if (!sameSecret(std::string_view(path).substr(1, token.size()), token))
            return std::nullopt;
        return path.substr(token.size() + 2);
    }

    httplib::Server::HandlerResponse check(const httplib::Request& request, httplib::Response& response)
    {
        using Outcome = httplib::Server::HandlerResponse;
        if (!pathAfterToken(request.path)) {
            refuse(response, 403, "forbidden");
            return Outcome::Handled;
        }
        std::string hostAndPort = std::string(loopbackHost) + ":" + std::to_string(port);
        if (request.get_header_value("Host") != hostAndPort) {
            refuse(response, 403, "forbidden");
            return Outcome::Handled;
        }
        if (request.has_header("Origin") && request.get_header_value("Origin") != origin()) {
            refuse(response, 403, "forbidden");
            return Outcome::Handled;
        }
        if (request.method != "GET" && request.method != "POST") {
            refuse(response, 405, "method not allowed");
            return Outcome::Handled;
        }
        if (request.method == "POST" && !isJson(request.get_header_value("Content-Type"))) {
            refuse(response, 415, "JSON only");
            return Outcome::Handled;
        }
        return Outcome::Unhandled;
    }

    void tellStreams(int count)
    {
        queue.post([observer = streamsObserver, count] {
            if (*observer)
                (*observer)(count);
        });
    }

    void openStream(httplib::Response& response)
    {
        int count;
        {
            std::lock_guard guard(lock);
            count = ++streams;
        }
        tellStreams(count);
        auto sent = std::make_shared<std::uint64_t>(0);
        response.set_header("Cache-Control", "no-store");
        response.set_chunked_content_provider("text/event-stream",
            [this, sent](std::size_t, httplib::DataSink& sink) {
                std::string chunk;
                {
                    std::unique_lock guard(lock);
                    changed.wait_for(guard, timing.keepAlive, [&] { return stopping || version > *sent; });
                    if (stopping)
                        return false;
                    if (version > *sent) {
                        *sent = version;
                        chunk = "id: " + std::to_string(version) + "\nevent: state\ndata: " + data + "\n\n";
                    } else {
                        chunk = ": idle\n\n";
                    }
                }
                return sink.is_writable() && sink.write(chunk.data(), chunk.size());
            },
            [this](bool) {
                int left;
                {
                    std::lock_guard guard(lock);
                    left = --streams;
                }
                tellStreams(left);
            });
    }

    void answer(const httplib::Request& request, httplib::Response& response)
    {
        std::string path = *pathAfterToken(request.path);
        if (request.method == "GET" && path == eventsPath) {
            openStream(response);
            return;
        }
        struct Pending {
            bool done = false;
            bool abandoned = false; // answered 503 already: too late to act
            LocalResponse response;
        };
        auto pending = std::make_shared<Pending>();
        MainPart mainPart = handler(LocalRequest { request.method, std::move(path), request.body });
        queue.post([self = shared_from_this(), pending, mainPart = std::move(mainPart)] {
            {
                std::lock_guard guard(self->lock);
                if (self->stopping || pending->abandoned)
                    return;
            }
            LocalResponse answered = mainPart();
            {
                std::lock_guard guard(self->lock);
                pending->response = std::move(answered);
                pending->done = true;
            }
            self->changed.notify_all();
        });
        std::unique_lock guard(lock);
        changed.wait_for(guard, timing.answerWait, [&] { return stopping || pending->done; });
        if (!pending->done) {
            pending->abandoned = true;
            refuse(response, 503, "busy");
            return;
        }
        LocalResponse answered = std::move(pending->response);
        guard.unlock();
        if (answered.offMain)
            answered = answered.offMain();
        response.status = answered.status;
        response.set_content(answered.body, answered.contentType);
    }
};

Result<std::unique_ptr<LocalServer>> LocalServer::start(MainQueue& queue, Handler handler, Timing timing)
{
    auto state = std::make_shared<State>(queue, std::move(handler), timing);
    state->token = newToken();
    httplib::Server& server = state->server;
    server.set_payload_max_length(maxBodyBytes);
    server.set_default_headers({
        { "Cache-Control", "no-store" },
        { "X-Content-Type-Options", "nosniff" },
        { "Referrer-Policy", "no-referrer" },
        { "Content-Security-Policy", "default-src 'self'; img-src 'self' data:; frame-ancestors 'none'" },
    });
    State* s = state.get();
    server.set_pre_routing_handler([s](const httplib::Request& q, httplib::Response& r) { return s->check(q, r); });
    auto route = [s](const httplib::Request& q, httplib::Response& r) { s->answer(q, r); };
    server.Get(".*", route);
    server.Post(".*", route);
    state->port = server.bind_to_any_port(loopbackHost);
    if (state->port <= 0)
        return Error { "the studio's server could not listen on the loopback address" };
    state->listener = std::thread([s] { s->server.listen_after_bind(); });
    // A stop before the thread listens would be missed, and the thread would then listen on.
    for (int waited = 0; !server.is_running() && waited < 5000; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return std::unique_ptr<LocalServer>(new LocalServer(std::move(state)));
}

LocalServer::LocalServer(std::shared_ptr<State> state) : m_state(std::move(state)) { }

LocalServer::~LocalServer()
{
    {
        std::lock_guard guard(m_state->lock);
        m_state->stopping = true;
        *m_state->streamsObserver = nullptr;
    }
    m_state->changed.notify_all();
    m_state->server.stop();
    if (m_state->listener.joinable())
        m_state->listener.join();
}

int LocalServer::port() const { return m_state->port; }

std::string LocalServer::address() const { return m_state->origin() + "/" + m_state->token + "/"; }

void LocalServer::publish(std::uint64_t version, std::string data)
{
    {
        std::lock_guard guard(m_state->lock);
        if (version <= m_state->version)
            return;
        m_state->version = version;
        m_state->data = std::move(data);
    }
    m_state->changed.notify_all();
}

void LocalServer::onStreamsChanged(std::function<void(int)> observer)
{
    std::lock_guard guard(m_state->lock);
    *m_state->streamsObserver = std::move(observer);
}

int LocalServer::streams() const
{
    std::lock_guard guard(m_state->lock);
    return m_state->streams;
}

bool LocalServer::sameSecret(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

}
