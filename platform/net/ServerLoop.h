#pragma once

#include "platform/base/Result.h"
#include "platform/net/LocalServer.h"
#include "platform/net/ServerRequestReader.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace dioravel {

class MainQueue;

// What a request still on the workers has come to; guarded by the loop's lock.
enum class AnswerStage { reading,
    waiting,
    onMain,
    abandoned };

// The LocalServer's one thread that waits on every connection at once: it listens on 127.0.0.1,
// accepts, reads heads and bodies within their deadlines, writes answers and keeps the event
// streams, and hands each request that passed the server's checks on once it is whole.
class ServerLoop {
public:
    // What the server makes of a request whose head is read: the path it asks for, or the status
    // it is refused with.
    struct Admission {
        std::string path;
        int refusal = 0;
        std::string_view why;
    };
    // The server's part, called on the loop's thread.
    struct Hooks {
        std::function<Admission(const ServerRequestReader&)> admit;
        // A whole request; its answer comes back through finish().
        std::function<void(std::uint64_t id, std::shared_ptr<AnswerStage>, LocalRequest)> handle;
    };

    // Listens on a port the system picks; the thread starts with start().
    static Result<std::unique_ptr<ServerLoop>> open(MainQueue& queue, LocalServer::Timing timing, Hooks hooks);
    ~ServerLoop();
    ServerLoop(const ServerLoop&) = delete;
    ServerLoop& operator=(const ServerLoop&) = delete;

    int port() const { return m_port; }
    void start();
    // Answers 503 to requests still waiting, ends every connection and waits for the thread.
    void stop();

    // From any thread ----------------------------------------------------------------------------

    void publish(std::uint64_t version, std::string data);
    void onStreamsChanged(std::function<void(int streams)> observer);
    int streams() const;
    // The answer to request `id`; none: its main part now waits for the main queue.
    void finish(std::uint64_t id, std::optional<LocalResponse> response);
    // Moves a request on to `to`; false when the server stops or gave the request up.
    bool advance(AnswerStage& stage, AnswerStage to);

private:
    using Moment = std::chrono::steady_clock::time_point;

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

    ServerLoop(MainQueue& queue, LocalServer::Timing timing, Hooks hooks);

    void wake();
    void tellStreams(int count);
    void watch(std::uint64_t id, PeerConnection& c, std::uint32_t interest);
    void close(std::uint64_t id);
    void streamEnded();
    void accept();
    bool makeRoom();
    void onEvent(std::uint64_t id, std::uint32_t events);
    void receive(std::uint64_t id, PeerConnection& c);
    void take(std::uint64_t id, PeerConnection& c);
    bool admit(std::uint64_t id, PeerConnection& c);
    void dispatch(std::uint64_t id, PeerConnection& c);
    void refuse(std::uint64_t id, PeerConnection& c, int status, std::string_view why);
    void send(std::uint64_t id, PeerConnection& c, std::string bytes, bool closeAfter);
    void answer(std::uint64_t id, PeerConnection& c, const LocalResponse& response);
    bool flush(std::uint64_t id, PeerConnection& c);
    void openStream(std::uint64_t id, PeerConnection& c);
    bool appendState(PeerConnection& c);
    void sendState(std::uint64_t id, PeerConnection& c);
    void takeFinished();
    std::optional<Moment> deadline(const PeerConnection& c) const;
    std::optional<Moment> expire();
    void giveUpWaiting(std::uint64_t id, PeerConnection& c);
    void run();
    void closeAll();

    MainQueue& m_queue;
    LocalServer::Timing m_timing;
    Hooks m_hooks;
    int m_port = 0;
    sockaddr_in m_address {};
    int m_listenFd = -1;
    int m_pollFd = -1;
    int m_wakeFd = -1;
    std::thread m_thread;

    mutable std::mutex m_lock;
    bool m_stopping = false;
    std::uint64_t m_version = 0;
    std::string m_data;
    int m_streams = 0;
    std::vector<FinishedAnswer> m_finished;
    std::shared_ptr<std::function<void(int)>> m_streamsObserver = std::make_shared<std::function<void(int)>>();

    // The loop thread's own.
    std::map<std::uint64_t, PeerConnection> m_connections;
    std::uint64_t m_nextId = 1;
};

}
