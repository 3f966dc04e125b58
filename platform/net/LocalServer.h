#pragma once

#include "platform/base/Result.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace dioravel {

class MainQueue;

// A request that passed the server's checks; `path` is what follows the token ("" for the page
// itself, "api/select-world", "preview/village.png" ...).
struct LocalRequest {
    std::string method;
    std::string path;
    std::string body;
};

struct LocalResponse {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    // When set, the answer is made by this on one of the server's workers instead, after the main
    // queue's part: for slow work that needs no main-thread state (drawing a picture).
    std::function<LocalResponse()> offMain;

    static LocalResponse json(int status, std::string body) { return { status, "application/json", std::move(body), {} }; }
};

// A page server for this user alone, on 127.0.0.1 at a port the system picks. A connection whose
// other end another user owns (or no program holds any more) is closed as it is accepted, before a
// byte of it is read. Every address
// starts with a random 128-bit token, checked in constant time; a request is refused with 403
// when its token is wrong, when its Host is not this server's own address (a rebound name) or
// when it comes from another page's origin, and a POST whose body is not JSON with 415, before
// its body is read or anything is done. A body over maxBodyBytes is refused with 413, however it
// is framed. Requests are answered on the main queue, one at a time in order, after the handler
// has read them on one of the server's workers.
// One thread waits on every connection at once, so a slow client or an open event stream holds
// no worker: a request's head must be whole within headWait and its body must keep up with a
// floor rate, or the connection is closed; the workers take only requests that are whole.
// The event stream ("events") sends each published state to every page that holds it, newest
// first on connection, with a comment line while nothing changes so that a closed page is noticed.
class LocalServer {
public:
    // The part of an answer that runs on the main queue.
    using MainPart = std::function<LocalResponse()>;
    // Called on one of the server's workers for each request that came in whole and passed the
    // checks: it reads what needs no main-thread state (parsing or decoding a large body, which
    // would hold up the frames) and returns the main queue's part. Several requests may be read at
    // once.
    using Handler = std::function<MainPart(LocalRequest)>;

    struct Timing {
        // How long a request waits for the main queue before it is answered 503.
        std::chrono::milliseconds answerWait { 10000 };
        // The comment line's period on an idle event stream.
        std::chrono::milliseconds keepAlive { 15000 };
        // How long a request's head may take from when the connection is ready for it.
        std::chrono::milliseconds headWait { 10000 };
        // How long a body may take: this, and a second for each bodyFloorBytesPerSecond bytes.
        std::chrono::milliseconds bodyWait { 10000 };
        std::size_t bodyFloorBytesPerSecond = 64u << 10;
    };

    static constexpr std::size_t maxBodyBytes = 8u << 20;
    // Connections held at once; beyond that one already answered and closing, else the oldest one
    // still sending its head, is closed.
    static constexpr std::size_t maxConnections = 256;
    static constexpr std::string_view eventsPath = "events";

    // `queue` must outlive the server; the parts `handler` returns run on it.
    static Result<std::unique_ptr<LocalServer>> start(MainQueue& queue, Handler handler, Timing timing);
    static Result<std::unique_ptr<LocalServer>> start(MainQueue& queue, Handler handler)
    {
        return start(queue, std::move(handler), Timing {});
    }
    // Stops listening, answers 503 to requests still waiting, ends every open stream and waits
    // for the server's threads.
    ~LocalServer();
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    int port() const;
    // "http://127.0.0.1:<port>/<token>/": the page, and the base of every other address.
    std::string address() const;

    // From any thread: the new state for every stream; versions only grow, and a stream skips
    // to the newest when several came while it was sending.
    void publish(std::uint64_t version, std::string data);

    // Told on the main queue whenever the number of open event streams changes.
    void onStreamsChanged(std::function<void(int streams)> observer);
    int streams() const;

    // Constant-time comparison of two texts of equal length; different lengths are unequal.
    static bool sameSecret(std::string_view a, std::string_view b);

    struct State;

private:
    explicit LocalServer(std::shared_ptr<State> state);

    std::shared_ptr<State> m_state;
};

}
