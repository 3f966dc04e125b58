#pragma once

#include "platform/base/Result.h"
#include "platform/net/HttpRequest.h"
#include "platform/runloop/MainQueue.h"
#include "platform/runloop/SourceHandle.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace dioravel {

// One streamed HTTP POST over libcurl on a thread of its own. The reply's status and its body's
// lines reach a Reader on that thread as they arrive; the end reaches the main queue after every
// block the reader posted. Redirects are never followed, TLS is verified, and plain http is
// allowed only to the loopback interface. Deadlines run on the main queue's clock.
class HttpStream : public std::enable_shared_from_this<HttpStream> {
public:
    enum class Failure {
        none,
        refused, // the address is not allowed
        network, // connecting, sending or receiving failed
        timedOut, // no data for the idle time-out, or past the total one (the message says which)
        cancelled,
        tooLarge, // a line or the body beyond its cap
        stopped, // the reader asked to stop
    };
    struct End {
        Failure failure = Failure::none;
        std::string message;
    };

    // Called on the transfer's thread, in order: status once the response head is complete
    // (final responses only), then each body line. Returning false stops the transfer.
    class Reader {
    public:
        virtual ~Reader() = default;
        virtual bool status(int code) = 0;
        virtual bool line(std::string_view line) = 0;
    };

    // Starts at once, from the queue's own thread (its deadlines are that queue's timers); onEnd
    // is called exactly once, on the queue, never on the caller's stack.
    static std::shared_ptr<HttpStream> start(MainQueue& queue, HttpRequest request, std::shared_ptr<Reader> reader,
        std::function<void(End)> onEnd);

    // From the main thread: ends the transfer with `cancelled` (unless it ended already).
    void cancel();

    // https to anywhere; http only to 127.0.0.0/8, ::1 or localhost.
    static Result<void> checkURL(const std::string& url);

    static std::string_view describe(Failure failure);

    // Transfers whose thread has not yet handed its end to the queue. A queue must outlive the
    // transfers that post to it; tests wait for this to reach 0.
    static int activeTransfers();

    HttpStream(MainQueue& queue, HttpRequest request, std::shared_ptr<Reader> reader, std::function<void(End)> onEnd);

private:
    void run();
    void stop(Failure reason);
    void passed(double seconds, std::string what);
    void armIdle();
    void noteActivity();
    void ended(End end);

    MainQueue& m_queue;
    HttpRequest m_request;
    std::shared_ptr<Reader> m_reader;
    std::function<void(End)> m_onEnd;

    // Main thread only.
    SourceHandle m_idleTimer;
    SourceHandle m_totalTimer;
    bool m_ended = false;

    // Shared with the transfer thread.
    std::atomic<Failure> m_stopReason { Failure::none };
    std::string m_timedOut; // which deadline passed; written before m_stopReason becomes timedOut
    std::atomic<bool> m_activityPosted { false };
    std::mutex m_wakeLock;
    void* m_multi = nullptr; // the transfer's multi handle while it runs, under m_wakeLock
};

}
