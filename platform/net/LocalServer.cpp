#include "platform/net/LocalServer.h"

#include "platform/net/ServerReply.h"
#include "platform/net/ServerRequestReader.h"
#include "platform/runloop/MainQueue.h"
#include "platform/runloop/WorkerPool.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <optional>
#include <pthread.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace dioravel {

namespace {

constexpr std::size_t tokenBytes = 16;
constexpr const char* loopbackHost = "127.0.0.1";
// Whole requests only reach them, so a few suffice: they read bodies and draw pictures.
constexpr unsigned serverWorkers = 4;
// After its answer a closing connection's further bytes are read and dropped for this long, so
// that a refusal reaches a client still sending instead of being lost to a reset.
constexpr std::chrono::seconds drainWait { 2 };
constexpr std::uint64_t listenerId = 0;
constexpr std::uint64_t wakeId = ~std::uint64_t(0);

using Moment = std::chrono::steady_clock::time_point;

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
bool isJson(std::string_view type)
{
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
        int high = text[i] == '%' && i + 2 < text.size() ? hexDigit(text[i + 1]) : -1;
        int low = high >= 0 ? hexDigit(text[i + 2]) : -1;
        if (low >= 0) {
            out += char(high * 16 + low);
            i += 2;
            continue;
        }
        out += text[i];
    }
    return out;
}

// What a request still on the workers has come to; guarded by the server's lock.
enum class AnswerStage { reading, waiting, onMain, abandoned };

enum class PeerPhase {
    reading, // the head or the body of a request
    working, // whole; the workers and the main queue have it
    writing, // its answer
    streaming, // an event stream
    draining, // answered and closing
};

struct PeerConnection {
    int fd = -1;
    PeerPhase phase = PeerPhase::reading;
    ServerRequestReader reader { { 64u << 10, LocalServer::maxBodyBytes } };
    std::string input;
    std::string path;
    bool headRead = false;
    Moment readySince;
    Moment bodySince;
    std::size_t bodyBytes = 0;
    std::string output;
    std::size_t written = 0;
    Moment lastWrite;
    bool closeAfterWrite = false;
    std::shared_ptr<AnswerStage> answer;
    std::optional<Moment> answerBy;
    std::uint64_t sentVersion = 0;
    Moment nextComment;
    Moment drainUntil;
    std::uint32_t interest = 0;
};

struct FinishedAnswer {
    std::uint64_t id;
    std::optional<LocalResponse> response; // none: now waiting for the main queue
};

}

struct LocalServer::State : std::enable_shared_from_this<State> {
    MainQueue& queue;
    Handler handler;
    Timing timing;
    std::string token;
    int port = 0;
    int listenFd = -1;
    int pollFd = -1;
    int wakeFd = -1;
    std::unique_ptr<WorkerPool> workers;
    std::thread loop;

    std::mutex lock;
    bool stopping = false;
    std::uint64_t version = 0;
    std::string data;
    int streams = 0;
    std::vector<FinishedAnswer> finished;
    std::shared_ptr<std::function<void(int)>> streamsObserver = std::make_shared<std::function<void(int)>>();

    // The loop thread's own.
    std::map<std::uint64_t, PeerConnection> connections;
    std::uint64_t nextId = 1;

    State(MainQueue& q, Handler h, Timing t) : queue(q), handler(std::move(h)), timing(t) { }
    ~State()
    {
        for (int fd : { listenFd, pollFd, wakeFd }) {
            if (fd >= 0)
                ::close(fd);
        }
    }

    std::string origin() const { return std::string("http://") + loopbackHost + ":" + std::to_string(port); }

    // The path after "/<token>/", or none when the token is not there.
    std::optional<std::string_view> pathAfterToken(std::string_view path) const
    {
        if (path.size() < token.size() + 2 || path[0] != '/' || path[token.size() + 1] != '/')
            return std::nullopt;
        if (!sameSecret(path.substr(1, token.size()), token))
            return std::nullopt;
        return path.substr(token.size() + 2);
    }

    void wake()
    {
        std::uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(wakeFd, &one, sizeof one);
    }

    void tellStreams(int count)
    {
        queue.post([observer = streamsObserver, count] {
            if (*observer)
                (*observer)(count);
        });
    }

    // Workers and the main queue -------------------------------------------------------------

    void finish(std::uint64_t id, std::optional<LocalResponse> response)
    {
        {
            std::lock_guard guard(lock);
            if (stopping)
                return;
            finished.push_back({ id, std::move(response) });
        }
        wake();
    }

    // On a worker: the handler reads the request, and its main part waits for the main queue.
    void read(std::uint64_t id, std::shared_ptr<AnswerStage> answer, LocalRequest request)
    {
        MainPart mainPart = handler(std::move(request));
        {
            std::lock_guard guard(lock);
            if (stopping)
                return;
            *answer = AnswerStage::waiting;
        }
        finish(id, std::nullopt);
        queue.post([self = weak_from_this(), id, answer, mainPart = std::move(mainPart)] {
            std::shared_ptr<State> state = self.lock();
            if (!state)
                return;
            {
                std::lock_guard guard(state->lock);
                if (state->stopping || *answer == AnswerStage::abandoned)
                    return;
                *answer = AnswerStage::onMain;
            }
            LocalResponse answered = mainPart();
            if (!answered.offMain) {
                state->finish(id, std::move(answered));
                return;
            }
            State* s = state.get();
            state->workers->submit([s, id, offMain = std::move(answered.offMain)] { s->finish(id, offMain()); });
        });
    }

    // The loop ---------------------------------------------------------------------------------

    void watch(std::uint64_t id, PeerConnection& c, std::uint32_t interest)
    {
        if (c.interest == interest)
            return;
        epoll_event event {};
        event.events = interest;
        event.data.u64 = id;
        ::epoll_ctl(pollFd, EPOLL_CTL_MOD, c.fd, &event);
        c.interest = interest;
    }

    void close(std::uint64_t id)
    {
        auto found = connections.find(id);
        if (found == connections.end())
            return;
        PeerConnection& c = found->second;
        if (c.phase == PeerPhase::streaming)
            streamEnded();
        ::epoll_ctl(pollFd, EPOLL_CTL_DEL, c.fd, nullptr);
        ::close(c.fd);
        connections.erase(found);
    }

    void streamEnded()
    {
        int left;
        {
            std::lock_guard guard(lock);
            left = --streams;
        }
        tellStreams(left);
    }

    void accept()
    {
        for (;;) {
            int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            if (connections.size() >= maxConnections && !closeOldestReader()) {
                ::close(fd);
                continue;
            }
            std::uint64_t id = nextId++;
            PeerConnection& c = connections[id];
            c.fd = fd;
            c.readySince = std::chrono::steady_clock::now();
            c.interest = EPOLLIN;
            epoll_event event {};
            event.events = EPOLLIN;
            event.data.u64 = id;
            ::epoll_ctl(pollFd, EPOLL_CTL_ADD, fd, &event);
        }
    }

    // Makes room for a new connection at the cost of the one that has been longest on its head.
    bool closeOldestReader()
    {
        auto oldest = connections.end();
        for (auto at = connections.begin(); at != connections.end(); ++at) {
            if (at->second.phase == PeerPhase::reading && !at->second.headRead
                && (oldest == connections.end() || at->second.readySince < oldest->second.readySince))
                oldest = at;
        }
        if (oldest == connections.end())
            return false;
        close(oldest->first);
        return true;
    }

    void onEvent(std::uint64_t id, std::uint32_t events)
    {
        auto found = connections.find(id);
        if (found == connections.end())
            return;
        PeerConnection& c = found->second;
        if ((events & EPOLLERR) || ((events & EPOLLHUP) && c.phase == PeerPhase::working)) {
            close(id);
            return;
        }
        if ((events & EPOLLOUT) && !flush(id, c))
            return;
        if (events & (EPOLLIN | EPOLLHUP))
            receive(id, c);
    }

    void receive(std::uint64_t id, PeerConnection& c)
    {
        if (c.phase == PeerPhase::working || c.phase == PeerPhase::writing)
            return;
        char buffer[64 << 10];
        ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return;
        if (n <= 0) {
            close(id);
            return;
        }
        // A stream's page and a closing client have nothing more to say that is read.
        if (c.phase != PeerPhase::reading)
            return;
        c.input.append(buffer, std::size_t(n));
        take(id, c);
    }

    // Feeds what came in to the request, and acts on each step of it.
    void take(std::uint64_t id, PeerConnection& c)
    {
        while (c.phase == PeerPhase::reading) {
            std::string_view bytes = c.input;
            ServerRequestReader::Progress progress = c.reader.feed(bytes);
            std::size_t used = c.input.size() - bytes.size();
            if (c.headRead)
                c.bodyBytes += used;
            c.input.erase(0, used);
            switch (progress) {
            case ServerRequestReader::Progress::more:
                return;
            case ServerRequestReader::Progress::failed:
                refuse(id, c, c.reader.failure(), c.reader.failure() == 413 ? "too large" : "bad request");
                return;
            case ServerRequestReader::Progress::head:
                c.headRead = true;
                c.bodySince = std::chrono::steady_clock::now();
                if (!admit(id, c))
                    return;
                continue;
            case ServerRequestReader::Progress::done:
                dispatch(id, c);
                return;
            }
        }
    }

    // The checks every request passes before its body is read; false when it was answered here.
    bool admit(std::uint64_t id, PeerConnection& c)
    {
        const ServerRequestReader& r = c.reader;
        std::string_view target = r.target();
        std::optional<std::string_view> path = pathAfterToken(target.substr(0, target.find('?')));
        std::string hostAndPort = std::string(loopbackHost) + ":" + std::to_string(port);
        if (!path || r.header("Host") != hostAndPort || (r.header("Origin") && r.header("Origin") != origin())) {
            refuse(id, c, 403, "forbidden");
            return false;
        }
        if (r.method() != "GET" && r.method() != "POST") {
            refuse(id, c, 405, "method not allowed");
            return false;
        }
        if (r.method() == "POST" && !isJson(r.header("Content-Type").value_or(""))) {
            refuse(id, c, 415, "JSON only");
            return false;
        }
        c.path = percentDecoded(*path);
        if (r.method() == "GET" && c.path == eventsPath) {
            openStream(id, c);
            return false;
        }
        if (r.expectsContinue() && r.hasBody()) {
            static constexpr std::string_view goOn = "HTTP/1.1 100 Continue\r\n\r\n";
            [[maybe_unused]] ssize_t n = ::send(c.fd, goOn.data(), goOn.size(), MSG_NOSIGNAL);
        }
        return true;
    }

    void dispatch(std::uint64_t id, PeerConnection& c)
    {
        c.phase = PeerPhase::working;
        watch(id, c, 0);
        c.answer = std::make_shared<AnswerStage>(AnswerStage::reading);
        LocalRequest request { c.reader.method(), std::move(c.path), c.reader.takeBody() };
        workers->submit([this, id, answer = c.answer, request = std::move(request)]() mutable {
            read(id, std::move(answer), std::move(request));
        });
    }

    void refuse(std::uint64_t id, PeerConnection& c, int status, std::string_view why)
    {
        send(id, c, ServerReply::refusal(status, why), true);
    }

    void send(std::uint64_t id, PeerConnection& c, std::string bytes, bool closeAfter)
    {
        c.phase = PeerPhase::writing;
        c.answer.reset();
        c.answerBy.reset();
        c.output = std::move(bytes);
        c.written = 0;
        c.closeAfterWrite = closeAfter;
        c.lastWrite = std::chrono::steady_clock::now();
        flush(id, c);
    }

    void answer(std::uint64_t id, PeerConnection& c, const LocalResponse& response)
    {
        bool closeAfter = !c.reader.keepAlive();
        send(id, c, ServerReply::whole(response.status, response.contentType, response.body, closeAfter), closeAfter);
    }

    // Writes what it can; false when the connection is gone.
    bool flush(std::uint64_t id, PeerConnection& c)
    {
        while (c.written < c.output.size()) {
            ssize_t n = ::send(c.fd, c.output.data() + c.written, c.output.size() - c.written, MSG_NOSIGNAL);
            if (n > 0) {
                c.written += std::size_t(n);
                c.lastWrite = std::chrono::steady_clock::now();
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                watch(id, c, c.phase == PeerPhase::streaming ? EPOLLIN | EPOLLOUT : EPOLLOUT);
                return true;
            }
            close(id);
            return false;
        }
        c.output.clear();
        c.written = 0;
        if (c.phase == PeerPhase::streaming) {
            watch(id, c, EPOLLIN);
            sendState(id, c);
        } else if (c.phase == PeerPhase::writing && c.closeAfterWrite) {
            ::shutdown(c.fd, SHUT_WR);
            c.phase = PeerPhase::draining;
            c.drainUntil = std::chrono::steady_clock::now() + drainWait;
            watch(id, c, EPOLLIN);
        } else if (c.phase == PeerPhase::writing) {
            c.phase = PeerPhase::reading;
            c.reader = ServerRequestReader({ 64u << 10, maxBodyBytes });
            c.headRead = false;
            c.bodyBytes = 0;
            c.readySince = std::chrono::steady_clock::now();
            watch(id, c, EPOLLIN);
            // A request sent before this answer was read already.
            if (!c.input.empty())
                take(id, c);
        }
        return connections.contains(id);
    }

    void openStream(std::uint64_t id, PeerConnection& c)
    {
        int count;
        {
            std::lock_guard guard(lock);
            count = ++streams;
        }
        tellStreams(count);
        c.phase = PeerPhase::streaming;
        c.input.clear();
        c.nextComment = std::chrono::steady_clock::now() + timing.keepAlive;
        c.output = ServerReply::streamHead();
        c.written = 0;
        c.lastWrite = std::chrono::steady_clock::now();
        appendState(c);
        flush(id, c);
    }

    // The newest state, when the stream has not had it.
    bool appendState(PeerConnection& c)
    {
        std::lock_guard guard(lock);
        if (version <= c.sentVersion)
            return false;
        c.sentVersion = version;
        c.output += "id: " + std::to_string(version) + "\nevent: state\ndata: " + data + "\n\n";
        return true;
    }

    void sendState(std::uint64_t id, PeerConnection& c)
    {
        if (c.output.empty() && appendState(c)) {
            c.lastWrite = std::chrono::steady_clock::now();
            c.nextComment = c.lastWrite + timing.keepAlive;
            flush(id, c);
        }
    }

    void takeFinished()
    {
        std::vector<FinishedAnswer> done;
        {
            std::lock_guard guard(lock);
            done.swap(finished);
        }
        for (FinishedAnswer& one : done) {
            auto found = connections.find(one.id);
            if (found == connections.end() || found->second.phase != PeerPhase::working)
                continue;
            if (one.response)
                answer(one.id, found->second, *one.response);
            else
                found->second.answerBy = std::chrono::steady_clock::now() + timing.answerWait;
        }
    }

    std::optional<Moment> deadline(const PeerConnection& c) const
    {
        switch (c.phase) {
        case PeerPhase::reading:
            if (!c.headRead)
                return c.readySince + timing.headWait;
            return c.bodySince + timing.bodyWait
                + std::chrono::milliseconds(c.bodyBytes * 1000 / std::max<std::size_t>(timing.bodyFloorBytesPerSecond, 1));
        case PeerPhase::working:
            return c.answerBy;
        case PeerPhase::writing:
            return c.lastWrite + timing.headWait;
        case PeerPhase::streaming:
            return c.output.empty() ? c.nextComment : c.lastWrite + timing.headWait;
        case PeerPhase::draining:
            return c.drainUntil;
        }
        return std::nullopt;
    }

    // Acts on every deadline that has passed; the next one still to come.
    std::optional<Moment> expire()
    {
        Moment now = std::chrono::steady_clock::now();
        std::vector<std::uint64_t> due;
        std::optional<Moment> next;
        for (const auto& [id, c] : connections) {
            std::optional<Moment> at = deadline(c);
            if (at && *at <= now)
                due.push_back(id);
            else if (at && (!next || *at < *next))
                next = at;
        }
        for (std::uint64_t id : due) {
            PeerConnection& c = connections.at(id);
            if (c.phase == PeerPhase::streaming && c.output.empty()) {
                c.output = ": idle\n\n";
                c.nextComment = now + timing.keepAlive;
                c.lastWrite = now;
                flush(id, c);
            } else if (c.phase == PeerPhase::working) {
                giveUpWaiting(id, c);
            } else {
                // Too slow a head or body, an answer nobody reads, or a closing client done.
                close(id);
                continue;
            }
            if (auto left = connections.find(id); left != connections.end()) {
                std::optional<Moment> at = deadline(left->second);
                if (at && (!next || *at < *next))
                    next = at;
            }
        }
        return next;
    }

    // The main queue did not come to the request in time: 503, and its part will not run.
    void giveUpWaiting(std::uint64_t id, PeerConnection& c)
    {
        {
            std::lock_guard guard(lock);
            if (*c.answer != AnswerStage::waiting) {
                c.answerBy.reset();
                return;
            }
            *c.answer = AnswerStage::abandoned;
        }
        refuse(id, c, 503, "busy");
    }

    void run()
    {
        // Signals belong to the main queue's signal sources.
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, nullptr);
        pthread_setname_np(pthread_self(), "studio server");
        epoll_event events[64];
        std::optional<Moment> next;
        for (;;) {
            int wait = -1;
            if (next) {
                auto left = std::chrono::ceil<std::chrono::milliseconds>(*next - std::chrono::steady_clock::now());
                wait = int(std::clamp<std::int64_t>(left.count(), 0, 60000));
            }
            int n = ::epoll_wait(pollFd, events, 64, wait);
            if (n < 0 && errno != EINTR)
                break;
            bool woken = false;
            for (int i = 0; i < n; ++i) {
                std::uint64_t id = events[i].data.u64;
                if (id == listenerId) {
                    accept();
                } else if (id == wakeId) {
                    std::uint64_t count;
                    [[maybe_unused]] ssize_t read = ::read(wakeFd, &count, sizeof count);
                    woken = true;
                } else {
                    onEvent(id, events[i].events);
                }
            }
            if (woken) {
                {
                    std::lock_guard guard(lock);
                    if (stopping)
                        break;
                }
                takeFinished();
                std::vector<std::uint64_t> streaming;
                for (const auto& [id, c] : connections) {
                    if (c.phase == PeerPhase::streaming)
                        streaming.push_back(id);
                }
                // A write that fails closes its connection, so each is looked up again.
                for (std::uint64_t id : streaming) {
                    if (auto found = connections.find(id); found != connections.end())
                        sendState(id, found->second);
                }
            }
            next = expire();
        }
        stop();
    }

    void stop()
    {
        std::string busy = ServerReply::refusal(503, "busy");
        for (auto& [id, c] : connections) {
            if (c.phase == PeerPhase::working)
                [[maybe_unused]] ssize_t n = ::send(c.fd, busy.data(), busy.size(), MSG_NOSIGNAL);
            ::close(c.fd);
        }
        connections.clear();
    }
};

Result<std::unique_ptr<LocalServer>> LocalServer::start(MainQueue& queue, Handler handler, Timing timing)
{
    auto state = std::make_shared<State>(queue, std::move(handler), timing);
    state->token = newToken();
    state->listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (state->listenFd < 0 || ::bind(state->listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(state->listenFd, SOMAXCONN) != 0
        || ::getsockname(state->listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return Error { "the studio's server could not listen on the loopback address" };
    state->port = ntohs(address.sin_port);
    state->pollFd = ::epoll_create1(EPOLL_CLOEXEC);
    state->wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (state->pollFd < 0 || state->wakeFd < 0)
        return Error { "the studio's server could not wait for connections" };
    for (auto [fd, id] : { std::pair { state->listenFd, listenerId }, std::pair { state->wakeFd, wakeId } }) {
        epoll_event event {};
        event.events = EPOLLIN;
        event.data.u64 = id;
        ::epoll_ctl(state->pollFd, EPOLL_CTL_ADD, fd, &event);
    }
    state->workers = std::make_unique<WorkerPool>(queue, serverWorkers, "studio reads");
    State* s = state.get();
    state->loop = std::thread([s] { s->run(); });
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
    m_state->wake();
    if (m_state->loop.joinable())
        m_state->loop.join();
    m_state->workers.reset();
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
    m_state->wake();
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
