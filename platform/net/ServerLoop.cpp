/*
 * Serves HTTP connections from one thread around epoll, with a deadline for each phase that has to
 * end. A connection goes from reading to working to writing, then back to reading or on to
 * draining until it closes; a GET for the event stream goes to streaming instead. Only the loop's
 * thread touches the connections. Other threads leave answers and new states under m_lock and call
 * wake(), and run() picks them up. The order is open(), start(), then stop(), which joins the
 * thread.
 */
#include "platform/net/ServerLoop.h"

#include "platform/net/LoopbackPeer.h"

#include "platform/net/ServerReply.h"
#include "platform/runloop/MainQueue.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace dioravel {

namespace {

// After its answer a closing connection's further bytes are read and dropped for this long, so
// that a refusal reaches a client still sending instead of being lost to a reset.
constexpr std::chrono::seconds drainWait { 2 };
// Connections accepted before the loop turns to those already open.
constexpr int acceptsPerTurn = 32;
// These two share epoll's id field with the connections, so no connection may be given either
// value.
constexpr std::uint64_t listenerId = 0;
constexpr std::uint64_t wakeId = ~std::uint64_t(0);

}

ServerLoop::ServerLoop(MainQueue& queue, LocalServer::Timing timing, Hooks hooks)
    : m_queue(queue)
    , m_timing(timing)
    , m_hooks(std::move(hooks))
{
}

ServerLoop::~ServerLoop()
{
    // A descriptor is still negative when open() failed before making it. The connections' own
    // descriptors are closed by closeAll() on the loop's thread.
    for (int fd : { m_listenFd, m_pollFd, m_wakeFd }) {
        if (fd >= 0)
            ::close(fd);
    }
}

Result<std::unique_ptr<ServerLoop>> ServerLoop::open(MainQueue& queue, LocalServer::Timing timing, Hooks hooks)
{
    std::unique_ptr<ServerLoop> loop(new ServerLoop(queue, timing, std::move(hooks)));
    loop->m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // The port stays 0, so bind picks a free one and getsockname reads back which.
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (loop->m_listenFd < 0 || ::bind(loop->m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(loop->m_listenFd, SOMAXCONN) != 0
        || ::getsockname(loop->m_listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return Error { "the studio's server could not listen on the loopback address" };
    loop->m_port = ntohs(address.sin_port);
    // Kept as the local end for accept()'s owner lookup; it holds for every connection because the
    // socket is bound to this exact address.
    loop->m_address = address;
    loop->m_pollFd = ::epoll_create1(EPOLL_CLOEXEC);
    loop->m_wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (loop->m_pollFd < 0 || loop->m_wakeFd < 0)
        return Error { "the studio's server could not wait for connections" };
    // Neither is edge-triggered, so whatever one turn leaves undone is reported again by the next
    // wait.
    for (auto [fd, id] : { std::pair { loop->m_listenFd, listenerId }, std::pair { loop->m_wakeFd, wakeId } }) {
        epoll_event event {};
        event.events = EPOLLIN;
        event.data.u64 = id;
        ::epoll_ctl(loop->m_pollFd, EPOLL_CTL_ADD, fd, &event);
    }
    return loop;
}

void ServerLoop::start()
{
    // The hooks can be called from this point on.
    m_thread = std::thread([this] { run(); });
}

void ServerLoop::stop()
{
    {
        // Once the flag is set, finish() and advance() do nothing. Clearing the observer also
        // silences counts already posted to the main queue.
        std::lock_guard guard(m_lock);
        m_stopping = true;
        *m_streamsObserver = nullptr;
    }
    wake();
    if (m_thread.joinable())
        m_thread.join();
}

void ServerLoop::publish(std::uint64_t version, std::string data)
{
    {
        std::lock_guard guard(m_lock);
        // After version 7, another 7 or a late 5 is dropped. Only the newest state is kept, so one
        // not yet sent is simply replaced.
        if (version <= m_version)
            return;
        m_version = version;
        m_data = std::move(data);
    }
    wake();
}

void ServerLoop::onStreamsChanged(std::function<void(int)> observer)
{
    std::lock_guard guard(m_lock);
    *m_streamsObserver = std::move(observer);
}

int ServerLoop::streams() const
{
    std::lock_guard guard(m_lock);
    return m_streams;
}

void ServerLoop::finish(std::uint64_t id, std::optional<LocalResponse> response)
{
    {
        std::lock_guard guard(m_lock);
        // Answers that come during the stop are dropped, since closeAll() answers the waiting
        // connections itself.
        if (m_stopping)
            return;
        m_finished.push_back({ id, std::move(response) });
    }
    wake();
}

bool ServerLoop::advance(AnswerStage& stage, AnswerStage to)
{
    // Test and change are one step under the lock that giveUpWaiting() also takes, so a request
    // either gets its main part run or a 503, not both.
    std::lock_guard guard(m_lock);
    if (m_stopping || stage == AnswerStage::abandoned)
        return false;
    stage = to;
    return true;
}

void ServerLoop::wake()
{
    // The eventfd adds up its writes, so several wakes may be seen as one. run() therefore handles
    // all that is pending on each wake.
    std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(m_wakeFd, &one, sizeof one);
}

void ServerLoop::tellStreams(int count)
{
    // The shared pointer keeps the observer's slot alive for a post that outlives the loop. The
    // slot is read when the post runs, so a change made in between counts.
    m_queue.post([observer = m_streamsObserver, count] {
        if (*observer)
            (*observer)(count);
    });
}

void ServerLoop::watch(std::uint64_t id, PeerConnection& c, std::uint32_t interest)
{
    // Spares a system call when nothing changes. With an interest of 0 epoll still reports errors
    // and hang-ups.
    if (c.interest == interest)
        return;
    epoll_event event {};
    event.events = interest;
    event.data.u64 = id;
    ::epoll_ctl(m_pollFd, EPOLL_CTL_MOD, c.fd, &event);
    c.interest = interest;
}

void ServerLoop::close(std::uint64_t id)
{
    // An id already gone is ignored. After a close every reference to that connection is dead, so
    // callers return or look it up again by id.
    auto found = m_connections.find(id);
    if (found == m_connections.end())
        return;
    PeerConnection& c = found->second;
    if (c.phase == PeerPhase::streaming)
        streamEnded();
    ::epoll_ctl(m_pollFd, EPOLL_CTL_DEL, c.fd, nullptr);
    ::close(c.fd);
    m_connections.erase(found);
}

void ServerLoop::streamEnded()
{
    int left;
    {
        std::lock_guard guard(m_lock);
        // The count is taken under the lock, but posted after it is released.
        left = --m_streams;
    }
    tellStreams(left);
}

void ServerLoop::accept()
{
    // A flood of connections takes turns with the ones already open.
    for (int taken = 0; taken < acceptsPerTurn; ++taken) {
        sockaddr_in peer {};
        socklen_t length = sizeof peer;
        int fd = ::accept4(m_listenFd, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR)
                continue;
            // Usually the queue is empty. Connections left over after a full turn are reported
            // again by the next wait.
            return;
        }
        // Another user's connection is closed before a byte of it is read.
        if (loopbackPeerOwner(peer, m_address) != ::geteuid()) {
            ::close(fd);
            // An owner that could not be found is unequal to every uid, so that connection ends
            // here too.
            continue;
        }
        if (m_connections.size() >= LocalServer::maxConnections && !makeRoom()) {
            ::close(fd);
            continue;
        }
        // Descriptor numbers are reused by the system but ids are not, so a late answer for a
        // closed connection cannot reach a newer one.
        std::uint64_t id = m_nextId++;
        PeerConnection& c = m_connections[id];
        c.fd = fd;
        c.readySince = std::chrono::steady_clock::now();
        c.interest = EPOLLIN;
        epoll_event event {};
        event.events = EPOLLIN;
        event.data.u64 = id;
        ::epoll_ctl(m_pollFd, EPOLL_CTL_ADD, fd, &event);
    }
}

// Makes room for a new connection at the cost of one that was answered and is closing, else of the
// one that has been longest on its head.
bool ServerLoop::makeRoom()
{
    auto chosen = m_connections.end();
    // The first draining connection found beats everything and is kept. Otherwise the earliest
    // readySince wins among those still on their head: waiting since second 5 beats since second
    // 9. A connection with a body under way, an answer pending or an open stream is not chosen.
    auto better = [&](const PeerConnection& c) {
        if (c.phase == PeerPhase::draining)
            return chosen == m_connections.end() || chosen->second.phase != PeerPhase::draining;
        if (c.phase != PeerPhase::reading || c.headRead)
            return false;
        return chosen == m_connections.end()
            || (chosen->second.phase != PeerPhase::draining && c.readySince < chosen->second.readySince);
    };
    for (auto at = m_connections.begin(); at != m_connections.end(); ++at) {
        if (better(at->second))
            chosen = at;
    }
    // Nothing can be spared, so accept() closes the newcomer instead.
    if (chosen == m_connections.end())
        return false;
    close(chosen->first);
    return true;
}

void ServerLoop::onEvent(std::uint64_t id, std::uint32_t events)
{
    // An earlier event of the same batch may have closed it, for instance when accept() made room.
    auto found = m_connections.find(id);
    if (found == m_connections.end())
        return;
    PeerConnection& c = found->second;
    // A working connection is not read, so a hang-up would be reported again on every wait. In the
    // other phases it is left to the read or write to find out.
    if ((events & EPOLLERR) || ((events & EPOLLHUP) && c.phase == PeerPhase::working)) {
        close(id);
        return;
    }
    // flush() may have closed the connection, and c must not be touched after that.
    if ((events & EPOLLOUT) && !flush(id, c))
        return;
    if (events & (EPOLLIN | EPOLLHUP))
        receive(id, c);
}

void ServerLoop::receive(std::uint64_t id, PeerConnection& c)
{
    // The bytes stay in the kernel's buffer until the answer is out, which also slows a client
    // that keeps sending.
    if (c.phase == PeerPhase::working || c.phase == PeerPhase::writing)
        return;
    char buffer[64 << 10];
    // One read per event; the rest is reported again, so a fast sender takes turns with the
    // others.
    ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return;
    // Zero means the client has ended its side, and a request still incomplete is given up with
    // it.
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
void ServerLoop::take(std::uint64_t id, PeerConnection& c)
{
    while (c.phase == PeerPhase::reading) {
        std::string_view bytes = c.input;
        ServerRequestReader::Progress progress = c.reader.feed(bytes);
        // feed() moves the start of the view past what it consumed: with 500 bytes in and 120
        // left, 380 were used. This is measured before the erase, which invalidates the view.
        std::size_t used = c.input.size() - bytes.size();
        // The flag is still false for the feed that completes the head, so only body bytes raise
        // the body's deadline.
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
            // Body bytes that came along with the head are fed at once, since no further event
            // would announce them.
            continue;
        case ServerRequestReader::Progress::done:
            // Bytes of a following request stay in c.input until flush() has sent this answer.
            dispatch(id, c);
            return;
        }
    }
}

// The server's checks, then the event stream or the rest of the request; false when it was
// answered here.
bool ServerLoop::admit(std::uint64_t id, PeerConnection& c)
{
    const ServerRequestReader& r = c.reader;
    Admission admission = m_hooks.admit(r);
    if (admission.refusal != 0) {
        refuse(id, c, admission.refusal, admission.why);
        return false;
    }
    c.path = std::move(admission.path);
    // Only a GET opens the stream; an admitted POST to the same path goes to the handler like any
    // other.
    if (r.method() == "GET" && c.path == LocalServer::eventsPath) {
        openStream(id, c);
        return false;
    }
    // Such a client holds its body back until it sees this line, so a refused one need not send
    // the body at all.
    if (r.expectsContinue() && r.hasBody()) {
        static constexpr std::string_view goOn = "HTTP/1.1 100 Continue\r\n\r\n";
        [[maybe_unused]] ssize_t n = ::send(c.fd, goOn.data(), goOn.size(), MSG_NOSIGNAL);
    }
    return true;
}

void ServerLoop::dispatch(std::uint64_t id, PeerConnection& c)
{
    c.phase = PeerPhase::working;
    // Reading stops until the answer is ready.
    watch(id, c, 0);
    // Shared with the worker and the main queue, which may still hold the stage after the
    // connection has closed.
    c.answer = std::make_shared<AnswerStage>(AnswerStage::reading);
    m_hooks.handle(id, c.answer, LocalRequest { c.reader.method(), std::move(c.path), c.reader.takeBody() });
}

void ServerLoop::refuse(std::uint64_t id, PeerConnection& c, int status, std::string_view why)
{
    // Closes afterwards, because the rest of the request may be unread and the start of a next one
    // could not be told.
    send(id, c, ServerReply::refusal(status, why), true);
}

void ServerLoop::send(std::uint64_t id, PeerConnection& c, std::string bytes, bool closeAfter)
{
    c.phase = PeerPhase::writing;
    // Drops only the loop's hold on the stage; a part still queued keeps its own.
    c.answer.reset();
    c.answerBy.reset();
    c.output = std::move(bytes);
    c.written = 0;
    c.closeAfterWrite = closeAfter;
    c.lastWrite = std::chrono::steady_clock::now();
    // This can close the connection, so callers must not use c once send() returns.
    flush(id, c);
}

void ServerLoop::answer(std::uint64_t id, PeerConnection& c, const LocalResponse& response)
{
    bool closeAfter = !c.reader.keepAlive();
    send(id, c, ServerReply::whole(response.status, response.contentType, response.body, closeAfter), closeAfter);
}

// Writes what it can; false when the connection is gone.
bool ServerLoop::flush(std::uint64_t id, PeerConnection& c)
{
    while (c.written < c.output.size()) {
        // MSG_NOSIGNAL turns a write to a vanished client into an error instead of a SIGPIPE,
        // which by default ends the process.
        ssize_t n = ::send(c.fd, c.output.data() + c.written, c.output.size() - c.written, MSG_NOSIGNAL);
        if (n > 0) {
            c.written += std::size_t(n);
            c.lastWrite = std::chrono::steady_clock::now();
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The socket's buffer is full, so writing resumes on EPOLLOUT. A stream keeps EPOLLIN
            // as well, to notice its page leaving.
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
        // Sends a state published while the last one was going out. It calls back into flush() and
        // ends when nothing newer is left.
        sendState(id, c);
    } else if (c.phase == PeerPhase::writing && c.closeAfterWrite) {
        ::shutdown(c.fd, SHUT_WR);
        c.phase = PeerPhase::draining;
        c.drainUntil = std::chrono::steady_clock::now() + drainWait;
        watch(id, c, EPOLLIN);
    } else if (c.phase == PeerPhase::writing) {
        c.phase = PeerPhase::reading;
        // A fresh reader and fresh clocks for the next request; c.input is kept, since it may
        // already hold that request's start.
        c.reader = ServerRequestReader({ 64u << 10, LocalServer::maxBodyBytes });
        c.headRead = false;
        c.bodyBytes = 0;
        c.readySince = std::chrono::steady_clock::now();
        watch(id, c, EPOLLIN);
        // A request sent before this answer was read already.
        if (!c.input.empty())
            take(id, c);
    }
    // The calls above may have closed the connection, so it is looked up by id rather than through
    // c.
    return m_connections.contains(id);
}

void ServerLoop::openStream(std::uint64_t id, PeerConnection& c)
{
    int count;
    {
        std::lock_guard guard(m_lock);
        count = ++m_streams;
    }
    tellStreams(count);
    c.phase = PeerPhase::streaming;
    c.input.clear();
    c.nextComment = std::chrono::steady_clock::now() + m_timing.keepAlive;
    c.output = ServerReply::streamHead();
    c.written = 0;
    c.lastWrite = std::chrono::steady_clock::now();
    // The current state joins the head in the same output, so a new page does not wait for the
    // next change.
    appendState(c);
    flush(id, c);
}

// The newest state, when the stream has not had it.
bool ServerLoop::appendState(PeerConnection& c)
{
    std::lock_guard guard(m_lock);
    if (m_version <= c.sentVersion)
        return false;
    c.sentVersion = m_version;
    // Version 7 goes out as "id: 7", "event: state" and a data line, and the blank line ends the
    // event. The data must contain no line break, as that would end its field early.
    c.output += "id: " + std::to_string(m_version) + "\nevent: state\ndata: " + m_data + "\n\n";
    return true;
}

void ServerLoop::sendState(std::uint64_t id, PeerConnection& c)
{
    // While output is pending nothing is added; flush() comes back here when it is done. If 6 and
    // 7 arrive while 5 is being sent, the page gets 7 next.
    if (c.output.empty() && appendState(c)) {
        c.lastWrite = std::chrono::steady_clock::now();
        c.nextComment = c.lastWrite + m_timing.keepAlive;
        flush(id, c);
    }
}

void ServerLoop::takeFinished()
{
    std::vector<FinishedAnswer> done;
    {
        std::lock_guard guard(m_lock);
        // Swapped out so that the lock is free below, where sending an answer can itself lead to
        // code that takes it.
        done.swap(m_finished);
    }
    for (FinishedAnswer& one : done) {
        auto found = m_connections.find(one.id);
        // The connection may have closed or been answered with 503 meanwhile. A 503 also closes
        // it, so a late answer cannot be taken for that of a later request.
        if (found == m_connections.end() || found->second.phase != PeerPhase::working)
            continue;
        if (one.response)
            answer(one.id, found->second, *one.response);
        else
            found->second.answerBy = std::chrono::steady_clock::now() + m_timing.answerWait;
    }
}

std::optional<ServerLoop::Moment> ServerLoop::deadline(const PeerConnection& c) const
{
    switch (c.phase) {
    case PeerPhase::reading:
        if (!c.headRead)
            return c.readySince + m_timing.headWait;
        // The allowance grows with what has arrived: at 64 KiB a second, 131072 bytes add 2000 ms
        // to bodyWait, counted from the end of the head. The max keeps a floor of 0 from dividing
        // by zero.
        return c.bodySince + m_timing.bodyWait
            + std::chrono::milliseconds(c.bodyBytes * 1000 / std::max<std::size_t>(m_timing.bodyFloorBytesPerSecond, 1));
    case PeerPhase::working:
        // Empty while the handler is still reading and again once the main part has begun, so
        // neither is cut off.
        return c.answerBy;
    case PeerPhase::writing:
        // Counted from the last progress, so a long answer may take its time as long as the client
        // keeps reading.
        return c.lastWrite + m_timing.headWait;
    case PeerPhase::streaming:
        return c.output.empty() ? c.nextComment : c.lastWrite + m_timing.headWait;
    case PeerPhase::draining:
        return c.drainUntil;
    }
    return std::nullopt;
}

// Acts on every deadline that has passed; the next one still to come.
std::optional<ServerLoop::Moment> ServerLoop::expire()
{
    Moment now = std::chrono::steady_clock::now();
    // Collected first, because closing a connection erases it from the map being walked.
    std::vector<std::uint64_t> due;
    std::optional<Moment> next;
    for (const auto& [id, c] : m_connections) {
        std::optional<Moment> at = deadline(c);
        if (at && *at <= now)
            due.push_back(id);
        else if (at && (!next || *at < *next))
            next = at;
    }
    for (std::uint64_t id : due) {
        // Acting on one due connection closes no other, so the id is still there.
        PeerConnection& c = m_connections.at(id);
        if (c.phase == PeerPhase::streaming && c.output.empty()) {
            // A line that starts with a colon is a comment in an event stream and is ignored by
            // the page, but writing it shows whether the page is still there.
            c.output = ": idle\n\n";
            c.nextComment = now + m_timing.keepAlive;
            c.lastWrite = now;
            flush(id, c);
        } else if (c.phase == PeerPhase::working) {
            giveUpWaiting(id, c);
        } else {
            // Too slow a head or body, an answer nobody reads, or a closing client done.
            close(id);
            continue;
        }
        // A connection that survived has a new deadline, which must count towards the next wait.
        if (auto left = m_connections.find(id); left != m_connections.end()) {
            std::optional<Moment> at = deadline(left->second);
            if (at && (!next || *at < *next))
                next = at;
        }
    }
    return next;
}

// The main queue did not come to the request in time: 503, and its part will not run.
void ServerLoop::giveUpWaiting(std::uint64_t id, PeerConnection& c)
{
    {
        std::lock_guard guard(m_lock);
        // The main part has already begun, so its answer is awaited without a limit instead of
        // sending a 503 as well.
        if (*c.answer != AnswerStage::waiting) {
            c.answerBy.reset();
            return;
        }
        *c.answer = AnswerStage::abandoned;
    }
    refuse(id, c, 503, "busy");
}

void ServerLoop::run()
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
            // Rounded up: 0.4 ms rounded down would be 0, and the loop would spin until the
            // deadline passed.
            auto left = std::chrono::ceil<std::chrono::milliseconds>(*next - std::chrono::steady_clock::now());
            // A deadline already past would be negative, which epoll_wait takes as no limit. One
            // beyond a minute just costs an extra turn.
            wait = int(std::clamp<std::int64_t>(left.count(), 0, 60000));
        }
        int n = ::epoll_wait(m_pollFd, events, 64, wait);
        if (n < 0 && errno != EINTR)
            break;
        bool woken = false;
        for (int i = 0; i < n; ++i) {
            std::uint64_t id = events[i].data.u64;
            if (id == listenerId) {
                accept();
            } else if (id == wakeId) {
                std::uint64_t count;
                // Reading resets the counter, without which every wait would return at once. It
                // comes before the pending work is taken, so a later wake brings another turn.
                [[maybe_unused]] ssize_t read = ::read(m_wakeFd, &count, sizeof count);
                woken = true;
            } else {
                onEvent(id, events[i].events);
            }
        }
        // Left until the whole batch is handled, so several events share one pass.
        if (woken) {
            {
                std::lock_guard guard(m_lock);
                if (m_stopping)
                    break;
            }
            takeFinished();
            // Ids are collected first because sendState() can erase from the map.
            std::vector<std::uint64_t> streaming;
            for (const auto& [id, c] : m_connections) {
                if (c.phase == PeerPhase::streaming)
                    streaming.push_back(id);
            }
            // A write that fails closes its connection, so each is looked up again.
            for (std::uint64_t id : streaming) {
                if (auto found = m_connections.find(id); found != m_connections.end())
                    sendState(id, found->second);
            }
        }
        // Runs after the events, so bytes that have just arrived still count against their
        // deadline.
        next = expire();
    }
    closeAll();
}

void ServerLoop::closeAll()
{
    std::string busy = ServerReply::refusal(503, "busy");
    for (auto& [id, c] : m_connections) {
        // The sockets do not block, so a client that is not reading cannot hold up the stop.
        if (c.phase == PeerPhase::working)
            [[maybe_unused]]
            ssize_t n = ::send(c.fd, busy.data(), busy.size(), MSG_NOSIGNAL);
        ::close(c.fd);
    }
    m_connections.clear();
}

}
