/*
 * Joins a ServerLoop, which owns the connections, with a pool of workers and the main queue, and
 * gives the loop its checks and its request handling as hooks. A request passes admit() on its
 * head alone. Once whole it goes to a worker, where read() runs the handler, then to the main
 * queue for its answer and, if that answer carries offMain, to a worker again. Answers return to
 * the loop by connection id through finish(). All of these meet in one State, which the main
 * queue's part holds only weakly.
 */
#include "platform/net/LocalServer.h"

#include "platform/net/ServerLoop.h"
#include "platform/runloop/MainQueue.h"
#include "platform/runloop/WorkerPool.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <sys/random.h>

namespace dioravel {

namespace {

constexpr std::size_t tokenBytes = 16;
constexpr const char* loopbackHost = "127.0.0.1";
// Whole requests only reach them, so a few suffice: they read bodies and draw pictures.
constexpr unsigned serverWorkers = 4;

std::string newToken()
{
    unsigned char bytes[tokenBytes];
    std::size_t got = 0;
    // getrandom may deliver fewer bytes than asked or be interrupted, so this goes on until all 16
    // are filled.
    while (got < tokenBytes) {
        ssize_t n = getrandom(bytes + got, tokenBytes - got, 0);
        if (n > 0)
            got += std::size_t(n);
    }
    static constexpr char digits[] = "0123456789abcdef";
    std::string token;
    // Two digits for every byte keep the length fixed at 32: 0x0a becomes "0a", not "a".
    for (unsigned char byte : bytes) {
        token += digits[byte >> 4];
        token += digits[byte & 15];
    }
    return token;
}

std::string lowered(std::string_view text)
{
    std::string out(text);
    // The lambda takes an unsigned char because std::tolower is undefined for a negative char.
    std::ranges::transform(out, out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

// The media type without its parameters: "application/json; charset=utf-8" is JSON.
bool isJson(std::string_view type)
{
    // Without a ';' find gives npos, and substr then keeps the whole text.
    type = type.substr(0, type.find(';'));
    while (!type.empty() && type.back() == ' ')
        type.remove_suffix(1);
    return lowered(type) == "application/json";
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = char(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// "%20" and the like, as a page escapes a world's id in an address.
std::string percentDecoded(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie inside the text, so a cut-off "%4" or a malformed "%zz" is copied
        // as it stands.
        int high = text[i] == '%' && i + 2 < text.size() ? hexDigit(text[i + 1]) : -1;
        int low = high >= 0 ? hexDigit(text[i + 2]) : -1;
        if (low >= 0) {
            // "%41" gives 4 * 16 + 1 = 65, which is 'A'. The output is not decoded again, so
            // "%2541" ends as "%41".
            out += char(high * 16 + low);
            i += 2;
            continue;
        }
        out += text[i];
    }
    return out;
}
}

// Jobs on the workers and the loop's hooks use a plain pointer to this, so both must have ended
// before it is destroyed.
struct LocalServer::State : std::enable_shared_from_this<State> {
    MainQueue& queue;
    Handler handler;
    std::string token;
    std::unique_ptr<ServerLoop> loop;
    std::unique_ptr<WorkerPool> workers;

    State(MainQueue& q, Handler h)
        : queue(q)
        , handler(std::move(h))
    {
    }

    std::string origin() const { return std::string("http://") + loopbackHost + ":" + std::to_string(loop->port()); }

    // The path after "/<token>/", or none when the token is not there.
    std::optional<std::string_view> pathAfterToken(std::string_view path) const
    {
        // With a 32-digit token the path needs at least 34 characters, with slashes at 0 and 33.
        // "/<token>" without the closing slash is therefore refused.
        if (path.size() < token.size() + 2 || path[0] != '/' || path[token.size() + 1] != '/')
            return std::nullopt;
        if (!sameSecret(path.substr(1, token.size()), token))
            return std::nullopt;
        return path.substr(token.size() + 2);
    }

    // The checks every request passes before its body is read.
    ServerLoop::Admission admit(const ServerRequestReader& r) const
    {
        std::string_view target = r.target();
        std::optional<std::string_view> path = pathAfterToken(target.substr(0, target.find('?')));
        std::string hostAndPort = std::string(loopbackHost) + ":" + std::to_string(loop->port());
        // A missing Host is unequal to the address and is refused; a missing Origin is allowed, as
        // only a present one is compared.
        if (!path || r.header("Host") != hostAndPort || (r.header("Origin") && r.header("Origin") != origin()))
            return { {}, 403, "forbidden" };
        if (r.method() != "GET" && r.method() != "POST")
            return { {}, 405, "method not allowed" };
        if (r.method() == "POST" && !isJson(r.header("Content-Type").value_or("")))
            return { {}, 415, "JSON only" };
        // A refusal of 0 means admitted. Decoding comes after the token check, so an escaped token
        // does not match.
        return { percentDecoded(*path), 0, {} };
    }

    // On a worker: the handler reads the request, and its main part waits for the main queue.
    void read(std::uint64_t id, std::shared_ptr<AnswerStage> answer, LocalRequest request)
    {
        MainPart mainPart = handler(std::move(request));
        // False once the loop is stopping or has given the request up; the main part is then
        // dropped without running.
        if (!loop->advance(*answer, AnswerStage::waiting))
            return;
        // No answer yet: this only starts the loop's clock for the wait on the main queue.
        loop->finish(id, std::nullopt);
        // The queue can run this after the server is gone, so it must not keep the state alive or
        // assume that it exists.
        queue.post([self = weak_from_this(), id, answer, mainPart = std::move(mainPart)] {
            std::shared_ptr<State> state = self.lock();
            if (!state || !state->loop->advance(*answer, AnswerStage::onMain))
                return;
            LocalResponse answered = mainPart();
            if (!answered.offMain) {
                state->loop->finish(id, std::move(answered));
                return;
            }
            // A plain pointer is enough because the destructor drops the pool before the state. A
            // shared one could leave a worker as the last owner of the pool it runs in.
            State* s = state.get();
            state->workers->submit([s, id, offMain = std::move(answered.offMain)] { s->loop->finish(id, offMain()); });
        });
    }
};

Result<std::unique_ptr<LocalServer>> LocalServer::start(MainQueue& queue, Handler handler, Timing timing)
{
    auto state = std::make_shared<State>(queue, std::move(handler));
    state->token = newToken();
    // The hooks are kept by the loop, which the state owns; a shared pointer in them would form a
    // cycle that never frees.
    State* s = state.get();
    ServerLoop::Hooks hooks {
        [s](const ServerRequestReader& r) { return s->admit(r); },
        [s](std::uint64_t id, std::shared_ptr<AnswerStage> answer, LocalRequest request) {
            s->workers->submit([s, id, answer = std::move(answer), request = std::move(request)]() mutable {
                s->read(id, std::move(answer), std::move(request));
            });
        },
    };
    auto loop = ServerLoop::open(queue, timing, std::move(hooks));
    if (!loop)
        return loop.error();
    // The hooks use both the loop and the workers from the loop's thread, so both are set before
    // start().
    state->loop = std::move(*loop);
    state->workers = std::make_unique<WorkerPool>(queue, serverWorkers, "studio reads");
    state->loop->start();
    return std::unique_ptr<LocalServer>(new LocalServer(std::move(state)));
}

LocalServer::LocalServer(std::shared_ptr<State> state)
    : m_state(std::move(state))
{
}

LocalServer::~LocalServer()
{
    // The loop goes first: its thread is joined, so no new request reaches the pool. Jobs still
    // running may call finish() and advance(), which do nothing from then on, so the loop object
    // has to outlast the pool.
    m_state->loop->stop();
    m_state->workers.reset();
}

int LocalServer::port() const { return m_state->loop->port(); }

std::string LocalServer::address() const { return m_state->origin() + "/" + m_state->token + "/"; }

void LocalServer::publish(std::uint64_t version, std::string data) { m_state->loop->publish(version, std::move(data)); }

void LocalServer::onStreamsChanged(std::function<void(int)> observer) { m_state->loop->onStreamsChanged(std::move(observer)); }

int LocalServer::streams() const { return m_state->loop->streams(); }

bool LocalServer::sameSecret(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    // XOR is zero only for equal bytes and OR never clears a bit, so one difference anywhere
    // survives to the end without stopping the loop early.
    for (std::size_t i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

}
