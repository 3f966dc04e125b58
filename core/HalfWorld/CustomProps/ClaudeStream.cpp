/*
 * Runs one streamed request to a message service, with retries, and reports through a single done
 * callback. stream builds the HTTP request and starts a StreamExchange; each attempt gets its own
 * AttemptReader, which gathers the text, and attemptEnded then goes by the reader's mode to retry,
 * fail or deliver. m_done doubles as the open flag: finish and cancel empty it, and an attempt
 * that ends afterwards only records its cost. Timers and the stream's end callback hold the
 * exchange by shared pointer, so it outlives its caller's handle.
 */
#include "core/HalfWorld/CustomProps/ClaudeStream.h"

#include "core/HalfWorld/Planning/CostMeter.h"
#include "core/HalfWorld/Planning/MessageStream.h"
#include "core/HalfWorld/Planning/ServiceAttempt.h"
#include "platform/net/HttpStream.h"
#include "platform/runloop/MainQueue.h"
#include "platform/text/Text.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace dioravel::ClaudeStream {

namespace {

using CustomProps::Failure;
using CustomProps::Model;

constexpr int maxAttempts = 3;
constexpr double retryStep = 0.5;
constexpr double minimumTimer = 0.5;
constexpr double minimumRequestTimeout = 1;
constexpr std::size_t errorBodyCharacters = 601;
constexpr std::size_t errorEventCharacters = 300;
// Far beyond any drawing reply, which runs to a few thousand bytes.
constexpr std::size_t maxReplyBytes = std::size_t(4) << 20;

// The graphemes are views into text, so the end of the last one gives the byte length to keep. Two
// characters of "éab" are the three bytes of "éa", never half a letter.
std::string firstCharacters(std::string_view text, std::size_t count)
{
    std::vector<std::string_view> characters = Text::graphemes(text, count);
    return characters.empty() ? std::string() : std::string(text.substr(0, std::size_t(characters.back().end() - text.data())));
}

// One attempt's reply stream: the text grows with each text delta and is handed on whole.
class AttemptReader final : public ServiceAttempt {
public:
    AttemptReader(std::shared_ptr<const OnText> onText, bool mayRetry)
        : ServiceAttempt(mayRetry, errorBodyCharacters)
        , m_onText(std::move(onText))
    {
    }

    std::string text;
    std::optional<std::string> errorLine;

private:
    bool streamLine(std::string_view line) override
    {
        std::optional<MessageStream::Delta> delta;
        if (messages.event(line, delta) == MessageStream::Read::error) {
            errorLine = firstCharacters(line, errorEventCharacters);
            return false;
        }
        if (delta && delta->type == "text_delta") {
            text += delta->text;
            (*m_onText)(text);
        }
        return true;
    }

    std::shared_ptr<const OnText> m_onText;
};

class StreamExchange final : public Exchange, public std::enable_shared_from_this<StreamExchange> {
public:
    StreamExchange(MainQueue& queue, HttpRequest request, Model model, std::shared_ptr<const OnText> onText, Done done)
        : m_queue(queue)
        , m_request(std::move(request))
        , m_model(model)
        , m_onText(std::move(onText))
        , m_done(std::move(done))
    {
    }

    void begin(double deadline)
    {
        // One timer bounds all the attempts, since a retry does not rearm it. A deadline already
        // past still leaves 0.5 s. stop comes before finish so that no retry is left waiting when
        // done runs.
        m_deadline = m_queue.after(std::max(deadline - m_queue.now(), minimumTimer), [self = shared_from_this()] {
            self->stop();
            self->finish(Failure { Failure::Timeout {} });
        });
        send();
    }

    void cancel() override
    {
        // Emptied before stop, so an attempt that ends because of it finds no callback to call.
        m_done = nullptr;
        stop();
    }

private:
    void send()
    {
        // A fresh reader keeps the text of a failed attempt out of the next one. The third attempt
        // gets mayRetry false.
        auto reader = std::make_shared<AttemptReader>(m_onText, m_attempt < maxAttempts);
        m_stream = HttpStream::start(m_queue, m_request, reader, [self = shared_from_this(), reader](HttpStream::End end) { self->attemptEnded(*reader, end); });
    }

    void stop()
    {
        m_deadline.cancel();
        m_retry.cancel();
        if (m_stream)
            m_stream->cancel();
    }

    void attemptEnded(const AttemptReader& reader, const HttpStream::End& end)
    {
        m_stream.reset();
        // A stream that was read costs, even when the deadline passed first.
        if (reader.mode == ServiceAttempt::Mode::stream)
            CostMeter::record(CustomProps::modelId(m_model), reader.messages.inputTokens(), reader.messages.outputTokens());
        // Without this return, an attempt ending after a cancel or the deadline could schedule a
        // retry for a closed exchange.
        if (!m_done)
            return;
        auto connection = [&] { return Failure { Failure::Connection { std::string(HttpStream::describe(end.failure)) + ": " + end.message } }; };
        switch (reader.mode) {
        case ServiceAttempt::Mode::head:
            finish(connection());
            return;
        case ServiceAttempt::Mode::retry:
            m_retry = m_queue.after(retryStep * m_attempt, [self = shared_from_this()] {
                ++self->m_attempt;
                self->send();
            });
            return;
        case ServiceAttempt::Mode::errorBody:
            // A stopped end still reports the HTTP status and the collected text here; in stream
            // mode below, without an error line, it is a connection failure.
            if (end.failure != HttpStream::Failure::none && end.failure != HttpStream::Failure::stopped)
                finish(connection());
            else
                finish(Failure { Failure::Http { reader.statusCode, reader.collected } });
            return;
        case ServiceAttempt::Mode::stream:
            break;
        }
        // Tested before the end's failure, so that an error event from the service wins over the
        // way the stream ended. It is reported with status 0.
        if (reader.errorLine)
            finish(Failure { Failure::Http { 0, *reader.errorLine } });
        else if (end.failure != HttpStream::Failure::none)
            finish(connection());
        else
            finish(Reply { reader.text, reader.messages.outputTokens() });
    }

    void finish(CustomProps::Outcome<Reply> outcome)
    {
        m_deadline.cancel();
        m_retry.cancel();
        // The callback is taken out before it runs, so a second finish, or a cancel from inside
        // it, finds none.
        if (Done done = std::exchange(m_done, nullptr))
            done(std::move(outcome));
    }

    MainQueue& m_queue;
    HttpRequest m_request;
    Model m_model;
    std::shared_ptr<const OnText> m_onText;
    Done m_done;
    int m_attempt = 1;
    SourceHandle m_deadline;
    SourceHandle m_retry;
    std::shared_ptr<HttpStream> m_stream;
};

}

std::string requestBody(Model model, std::string_view system, std::string_view user, int maxTokens)
{
    nlohmann::json body {
        { "model", CustomProps::modelId(model) },
        { "max_tokens", maxTokens },
        { "stream", true },
        { "system", system },
        { "messages", nlohmann::json::array({ { { "role", "user" }, { "content", user } } }) },
    };
    if (model == Model::haiku)
        body["thinking"] = { { "type", "disabled" } };
    if (model == Model::sonnet)
        body["thinking"] = { { "type", "between_tools" } };
    if (model != Model::haiku)
        body["output_config"] = { { "effort", "low" } };
    // With replace, invalid UTF-8 in the texts becomes U+FFFD; the default handler would throw.
    return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::shared_ptr<Exchange> stream(MainQueue& queue, std::string_view serviceURL, Request request, OnText onText, Done done)
{
    HttpRequest http;
    http.url = std::string(serviceURL) + "/v1/messages";
    http.headers = { { "x-api-key", request.key }, { "anthropic-version", "2023-06-01" }, { "content-type", "application/json" } };
    http.body = requestBody(request.model, request.system, request.user, request.maxTokens);
    // Each attempt reuses these limits, so a retry alone could outlast the deadline; the
    // exchange's timer cuts it off. With 0.2 s left the request gets 1 s, and the timer fires at
    // 0.5 s.
    http.idleTimeout = std::max(request.deadline - queue.now(), minimumRequestTimeout);
    http.totalTimeout = http.idleTimeout;
    http.maxBodyBytes = maxReplyBytes;
    // The reader calls onText unchecked, so an empty one is replaced by a function that does
    // nothing.
    auto onTextShared = std::make_shared<const OnText>(onText ? std::move(onText) : OnText([](const std::string&) {}));
    auto exchange = std::make_shared<StreamExchange>(queue, std::move(http), request.model, std::move(onTextShared), std::move(done));
    exchange->begin(request.deadline);
    return exchange;
}

}
