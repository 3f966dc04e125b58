/*
 * Runs one HTTP POST on a detached thread with libcurl's multi interface, while deadlines,
 * cancelling and the final callback stay on the main queue. start checks the address, arms the
 * timers and launches run, whose curl callbacks hand the status and body lines to the reader. The
 * main thread ends a transfer early by setting m_stopReason and waking curl's poll; the callbacks
 * end it by recording a failure in Transfer. Either way run picks one End, frees curl's handles
 * and posts ended, which lets go of the callback and the reader.
 */
#include "platform/net/HttpStream.h"

#include "platform/net/LineReader.h"

#include <curl/curl.h>

#include <cstdio>
#include <cstring>
#include <thread>

namespace dioravel {

namespace {

std::atomic<int> active { 0 };

void initialiseCurlOnce()
{
    // Not thread-safe in libcurl itself; every stream starts on the main thread, but once suffices.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)initialised;
}

bool isLoopbackHost(std::string_view host)
{
    if (host == "localhost" || host == "[::1]" || host == "::1")
        return true;
    // 127.0.0.0/8 written as four decimal parts.
    if (!host.starts_with("127."))
        return false;
    int parts = 0;
    std::size_t digits = 0;
    for (char c : host) {
        if (c == '.') {
            if (digits == 0)
                return false;
            ++parts;
            digits = 0;
        } else if (c >= '0' && c <= '9' && digits < 3) {
            ++digits;
        } else {
            return false;
        }
    }
    return parts == 3 && digits > 0;
}

// What curl's callbacks share with run, on whose stack it lives. run fills it by position, so the
// order of the fields matters. failure holds what a callback decided, apart from stopReason, which
// the main thread sets.
struct Transfer {
    HttpStream::Reader& reader;
    const HttpRequest& request;
    const std::atomic<HttpStream::Failure>& stopReason;
    std::function<void()> noteActivity;
    CURL* easy = nullptr;
    LineReader lines;
    std::size_t bodyBytes = 0;
    bool headDone = false;
    HttpStream::Failure failure = HttpStream::Failure::none;
    std::string failureMessage;

    void fail(HttpStream::Failure why, std::string message)
    {
        failure = why;
        failureMessage = std::move(message);
    }
};

// Called for each header line. Returning anything but the given length makes curl end the
// transfer, which is how 0 is used here and in onBody.
std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user)
{
    Transfer& transfer = *static_cast<Transfer*>(user);
    std::size_t length = size * count;
    if (transfer.stopReason.load() != HttpStream::Failure::none)
        return 0;
    transfer.noteActivity();
    std::string_view line(data, length);
    // A blank line closes a head. Interim 1xx heads are passed over, and headDone keeps a later
    // blank line from reporting the status twice.
    if (line == "\r\n" || line == "\n") {
        long code = 0;
        curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &code);
        if (code >= 200 && !transfer.headDone) {
            transfer.headDone = true;
            if (!transfer.reader.status(int(code))) {
                transfer.fail(HttpStream::Failure::stopped, "stopped after the status");
                return 0;
            }
        }
    }
    return length;
}

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user)
{
    Transfer& transfer = *static_cast<Transfer*>(user);
    std::size_t length = size * count;
    if (transfer.stopReason.load() != HttpStream::Failure::none)
        return 0;
    transfer.noteActivity();
    transfer.bodyBytes += length;
    // Tested before the lines are fed: with a cap of 100 and 90 bytes received, a piece of 20 is
    // dropped whole and none of its lines reach the reader.
    if (transfer.bodyBytes > transfer.request.maxBodyBytes) {
        transfer.fail(HttpStream::Failure::tooLarge, "the reply is longer than " + std::to_string(transfer.request.maxBodyBytes) + " bytes");
        return 0;
    }
    LineReader::Fed fed = transfer.lines.feed(std::string_view(data, length), [&](std::string_view line) { return transfer.reader.line(line); });
    if (fed == LineReader::Fed::stopped) {
        transfer.fail(HttpStream::Failure::stopped, "stopped by the reader");
        return 0;
    }
    if (fed == LineReader::Fed::lineTooLong) {
        transfer.fail(HttpStream::Failure::tooLarge, "a reply line is longer than " + std::to_string(transfer.request.maxLineBytes) + " bytes");
        return 0;
    }
    return length;
}

}

HttpStream::HttpStream(MainQueue& queue, HttpRequest request, std::shared_ptr<Reader> reader, std::function<void(End)> onEnd)
    : m_queue(queue)
    , m_request(std::move(request))
    , m_reader(std::move(reader))
    , m_onEnd(std::move(onEnd))
{
}

int HttpStream::activeTransfers() { return active.load(); }

std::string_view HttpStream::describe(Failure failure)
{
    switch (failure) {
    case Failure::none:
        return "finished";
    case Failure::refused:
        return "address refused";
    case Failure::network:
        return "network failure";
    case Failure::timedOut:
        return "timed out";
    case Failure::cancelled:
        return "cancelled";
    case Failure::tooLarge:
        return "reply too large";
    case Failure::stopped:
        return "stopped";
    }
    return "unknown";
}

// With flags 0 curl guesses no scheme, so "example.com/x" is refused as not an address. Both
// strings start as null because a failed step leaves them unset, and curl_free accepts null. The
// messages copy the host and scheme before these are freed.
Result<void> HttpStream::checkURL(const std::string& url)
{
    CURLU* parsed = curl_url();
    if (!parsed)
        return Error { "cannot parse addresses" };
    char* scheme = nullptr;
    char* host = nullptr;
    Result<void> verdict;
    if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK || curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK
        || curl_url_get(parsed, CURLUPART_HOST, &host, 0) != CURLUE_OK) {
        verdict = Error { "not an address: " + url };
    } else if (std::strcmp(scheme, "https") == 0) {
        // allowed anywhere
    } else if (std::strcmp(scheme, "http") == 0) {
        if (!isLoopbackHost(host))
            verdict = Error { "plain http is allowed only to this machine, not to " + std::string(host) };
    } else {
        verdict = Error { "only http and https addresses are allowed, not " + std::string(scheme) };
    }
    curl_free(scheme);
    curl_free(host);
    curl_url_cleanup(parsed);
    return verdict;
}

std::shared_ptr<HttpStream> HttpStream::start(MainQueue& queue, HttpRequest request, std::shared_ptr<Reader> reader,
    std::function<void(End)> onEnd)
{
    initialiseCurlOnce();
    auto stream = std::make_shared<HttpStream>(queue, std::move(request), std::move(reader), std::move(onEnd));
    if (Result<void> allowed = checkURL(stream->m_request.url); !allowed) {
        // Posted, not called, so that onEnd never runs inside start. No timer or thread exists on
        // this path.
        queue.post([stream, message = allowed.error().message] { stream->ended({ Failure::refused, message }); });
        return stream;
    }
    stream->armIdle();
    // The timers hold weak references, so a pending deadline does not keep a stream alive. Unlike
    // the idle timer, this one is never re-armed.
    std::weak_ptr<HttpStream> weak = stream;
    stream->m_totalTimer = queue.after(stream->m_request.totalTimeout, [weak] {
        if (auto alive = weak.lock())
            alive->passed(alive->m_request.totalTimeout, "not finished within");
    });
    // Counted before the thread exists, so activeTransfers includes the stream as soon as start
    // returns. The thread's own reference keeps the stream alive during run.
    ++active;
    std::thread([stream] {
        stream->run();
        --active;
    }).detach();
    return stream;
}

void HttpStream::cancel()
{
    if (!m_ended)
        stop(Failure::cancelled);
}

// The first reason wins: a cancel after a time-out changes nothing. The reason is stored before
// m_multi is looked at, while run sets m_multi before it tests the reason, so a stop that finds no
// handle yet is still seen by the loop. The lock keeps the handle from being freed during the
// wakeup.
void HttpStream::stop(Failure reason)
{
    Failure expected = Failure::none;
    m_stopReason.compare_exchange_strong(expected, reason);
    std::lock_guard guard(m_wakeLock);
    if (m_multi)
        curl_multi_wakeup(static_cast<CURLM*>(m_multi));
}

// Builds texts such as "no data for 20 s". Leaving when a reason is already set keeps m_timedOut
// from being rewritten while the transfer's thread may be reading it.
void HttpStream::passed(double seconds, std::string what)
{
    if (m_stopReason.load() != Failure::none)
        return;
    char figure[32];
    std::snprintf(figure, sizeof figure, "%g", seconds);
    // Read by the transfer's thread only once it sees timedOut, which the stop below publishes.
    m_timedOut = what + " " + figure + " s";
    stop(Failure::timedOut);
}

void HttpStream::armIdle()
{
    m_idleTimer.cancel();
    std::weak_ptr<HttpStream> weak = weak_from_this();
    m_idleTimer = m_queue.after(m_request.idleTimeout, [weak] {
        if (auto alive = weak.lock())
            alive->passed(alive->m_request.idleTimeout, "no data for");
    });
}

// Called on the transfer's thread for each header line and body piece, while the idle timer
// belongs to the main thread, so the re-arming is posted. A burst of pieces leads to one pending
// block.
void HttpStream::noteActivity()
{
    // One notice at a time: the main queue re-arms the idle timer from its own clock.
    if (m_activityPosted.exchange(true))
        return;
    m_queue.post([self = shared_from_this()] {
        // Cleared before re-arming, so data arriving from here on can post a new notice.
        self->m_activityPosted = false;
        // Without this test a late notice would arm a timer again on a finished stream.
        if (!self->m_ended)
            self->armIdle();
    });
}

// The body of the transfer's thread. It posts the end as its last step, so blocks the reader
// posted earlier are ahead of it in the queue.
void HttpStream::run()
{
    Transfer transfer { *m_reader, m_request, m_stopReason, [this] { noteActivity(); }, nullptr, LineReader(m_request.maxLineBytes), 0, false,
        Failure::none, {} };
    CURL* easy = curl_easy_init();
    CURLM* multi = curl_multi_init();
    curl_slist* headers = nullptr;
    // curl adds these unless told not to: the request is exactly ours.
    headers = curl_slist_append(headers, "Accept:");
    headers = curl_slist_append(headers, "Expect:");
    for (const auto& [name, value] : m_request.headers)
        headers = curl_slist_append(headers, (name + ": " + value).c_str());
    char errorText[CURL_ERROR_SIZE] = {};
    transfer.easy = easy;

    curl_easy_setopt(easy, CURLOPT_URL, m_request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    // curl keeps this pointer without copying, so m_request must stay unchanged until the easy
    // handle is gone. The explicit size lets the body contain zero bytes.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, m_request.body.data());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(m_request.body.size()));
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps curl from using signals, which are unsuited to a program with several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    curl_multi_add_handle(multi, easy);
    {
        // From here on stop can wake the poll below.
        std::lock_guard guard(m_wakeLock);
        m_multi = multi;
    }

    bool done = false;
    CURLcode result = CURLE_OK;
    while (m_stopReason.load() == Failure::none) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK)
            break;
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg == CURLMSG_DONE) {
                done = true;
                result = message->data.result;
            }
        }
        if (done)
            break;
        // Sleeps until there is socket activity, a wakeup from stop, or one second has passed.
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    {
        // Withdrawn before the cleanup below, so stop can no longer reach a handle that is being
        // freed.
        std::lock_guard guard(m_wakeLock);
        m_multi = nullptr;
    }

    End end;
    // A callback's own failure comes first, because curl would report it merely as a failed write.
    // A stop reason comes next, since the loop then ended without a result from curl.
    if (transfer.failure != Failure::none) {
        end = { transfer.failure, transfer.failureMessage };
    } else if (Failure reason = m_stopReason.load(); reason == Failure::timedOut) {
        end = { reason, m_timedOut };
    } else if (reason != Failure::none) {
        end = { reason, std::string(describe(reason)) };
    } else if (done && result == CURLE_OK) {
        // Ending the input can still hand the reader a line, so the reader may stop the transfer
        // even after curl has succeeded.
        if (transfer.lines.finish([&](std::string_view line) { return m_reader->line(line); }) == LineReader::Fed::stopped)
            end = { Failure::stopped, "stopped by the reader" };
    } else {
        end = { Failure::network, errorText[0] ? std::string(errorText) : std::string(curl_easy_strerror(result)) };
    }
    // The easy handle leaves the multi handle before either is cleaned up, and the header list is
    // freed last because curl uses it without copying.
    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);
    curl_multi_cleanup(multi);
    curl_slist_free_all(headers);
    m_queue.post([self = shared_from_this(), end = std::move(end)]() mutable { self->ended(std::move(end)); });
}

// Runs on the main queue. Setting m_ended first turns a cancel from inside onEnd into a no-op, and
// moving onEnd to a local releases its captures when this returns, even if the stream lives on.
void HttpStream::ended(End end)
{
    if (m_ended)
        return;
    m_ended = true;
    m_idleTimer.cancel();
    m_totalTimer.cancel();
    // Released here, on the main thread, whatever they hold.
    std::function<void(End)> onEnd = std::move(m_onEnd);
    m_onEnd = nullptr;
    m_reader.reset();
    onEnd(std::move(end));
}

}
