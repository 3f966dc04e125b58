/*
 * Sends one streaming request to the model service and turns its reply into callbacks on a main
 * queue. stream() gathers the key, address and body into a StreamExchange, which gives each
 * attempt its own AttemptReader and sends the same request again after a short wait when the
 * reader ends in retry mode. Lines go to onLine while the reply arrives; attemptEnded then settles
 * the outcome and finish hands it to onFinish. caption() runs on the same path and picks two
 * labelled lines out of the reply. The address and queue sit in one locked Settings object.
 */
#include "core/HalfWorld/Planning/LayoutPlanner.h"

#include "core/HalfWorld/Planning/CostMeter.h"
#include "core/HalfWorld/Planning/MessageStream.h"
#include "core/HalfWorld/Planning/ServiceAttempt.h"
#include "core/HalfWorld/ServiceKey/ServiceKey.h"
#include "platform/base/RunConfig.h"
#include "platform/net/HttpStream.h"
#include "platform/runloop/MainQueue.h"
#include "platform/text/Text.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <mutex>

namespace dioravel::LayoutPlanner {

namespace {

constexpr std::size_t errorBodyCharacters = 200;
constexpr std::size_t errorBodyReadCharacters = 401;
constexpr double retryStep = 0.35;
// Far beyond any plan or dressing reply, which run to a few thousand bytes of text.
constexpr std::size_t maxReplyBytes = std::size_t(8) << 20;

struct Settings {
    // Guards url and queue. It is not recursive, so code that holds it must not call serviceURL()
    // or callbackQueue(), which lock it too.
    std::mutex lock;
    // Empty: the configured address, read at each request.
    std::string url;
    // Not owned; null means the shared queue. Exchanges keep a reference to the queue they started
    // with, so it must outlive them.
    MainQueue* queue = nullptr;
};

// Built on first use, so it is ready even for a call made while other static objects are still
// being set up.
Settings& settings()
{
    static Settings instance;
    return instance;
}

ServiceKey::Setting& keySetting()
{
    static ServiceKey::Setting instance;
    return instance;
}

// The first `count` characters of the text.
std::string prefix(std::string_view text, std::size_t count)
{
    // Counts whole graphemes rather than bytes, so the cut cannot fall inside a multi-byte
    // character.
    std::vector<std::string_view> characters = Text::graphemes(text);
    if (characters.size() <= count)
        return std::string(text);
    return std::string(text.substr(0, std::size_t(characters[count].data() - text.data())));
}

// A key must never reach a text that may be shown or logged.
std::string redacted(std::string text, const std::string& key)
{
    // An empty key would be found at position 0 again after each replacement, and the loop below
    // would never end.
    if (key.empty())
        return text;
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at))
        text.replace(at, key.size(), "[key]");
    return text;
}

Failure planner(int code, std::string description) { return { "LayoutPlanner", code, std::move(description) }; }
// The code is the enumerator's number, so reordering HttpStream::Failure changes the codes that
// callers see.
Failure connection(const HttpStream::End& end) { return { "HttpStream", int(end.failure), end.message }; }

// One attempt's reply stream, cut into lines that are posted to the main queue as they complete.
class AttemptReader final : public ServiceAttempt {
public:
    AttemptReader(MainQueue& queue, std::shared_ptr<const OnLine> onLine, bool mayRetry)
        : ServiceAttempt(mayRetry, errorBodyReadCharacters)
        , m_queue(queue)
        , m_onLine(std::move(onLine))
    {
    }

    // Why streamLine stopped the reply. attemptEnded looks at both flags before the connection's
    // own result, so the more exact reason is the one reported.
    bool errorEvent = false;
    bool pendingTooLong = false;

private:
    bool streamLine(std::string_view line) override
    {
        // Each posted line holds its own share of the callback and its own text, so it can still
        // run after this reader is gone.
        MessageStream::Read read = messages.line(line, [&](std::string&& text) {
            m_queue.post([onLine = m_onLine, text = std::move(text)] { (*onLine)(text); });
        });
        errorEvent = read == MessageStream::Read::error;
        pendingTooLong = read == MessageStream::Read::lineTooLong;
        return read == MessageStream::Read::more;
    }

    MainQueue& m_queue;
    std::shared_ptr<const OnLine> m_onLine;
};

// One request with its retries. Callbacks of the running stream and of the retry timer hold a
// shared pointer to it, so it lives until the outcome is delivered even if the caller drops the
// returned pointer.
class StreamExchange final : public Exchange, public std::enable_shared_from_this<StreamExchange> {
public:
    StreamExchange(MainQueue& queue, std::string model, std::string key, HttpRequest request, OnLine onLine, OnFinish onFinish)
        : m_queue(queue)
        , m_model(std::move(model))
        , m_key(std::move(key))
        , m_request(std::move(request))
        , m_onLine(std::make_shared<const OnLine>(std::move(onLine)))
        , m_onFinish(std::move(onFinish))
    {
    }

    void send()
    {
        // A fresh reader for each attempt keeps text, token counts and flags of a failed attempt
        // out of the next one. The fourth attempt (m_attempt == maxAttempts) is made without leave
        // to retry.
        auto reader = std::make_shared<AttemptReader>(m_queue, m_onLine, m_attempt < maxAttempts);
        m_stream = HttpStream::start(m_queue, m_request, reader,
            [self = shared_from_this(), reader](HttpStream::End end) { self->attemptEnded(*reader, end); });
    }

    // Has no effect once finished. During a retry wait nothing is running that could report the
    // end, so onFinish is called here, before cancel returns; otherwise the stream is cancelled
    // and the end arrives through attemptEnded.
    void cancel() override
    {
        if (m_finished)
            return;
        // Remembered because the stream may already have ended with a retry due; attemptEnded then
        // finishes instead of starting the timer.
        m_cancelled = true;
        if (m_retryTimer.active()) {
            m_retryTimer.cancel();
            finish(connection({ HttpStream::Failure::cancelled, "cancelled" }));
        } else if (m_stream) {
            m_stream->cancel();
        }
    }

private:
    // Decides by the reader's mode what an ended attempt means: a connection failure, another try,
    // an HTTP error with its body, or a reply stream. Each path except the retry wait ends in
    // finish.
    void attemptEnded(AttemptReader& reader, const HttpStream::End& end)
    {
        m_stream.reset();
        if (m_finished)
            return;
        switch (reader.mode) {
        case ServiceAttempt::Mode::head:
            finish(connection(end));
            return;
        case ServiceAttempt::Mode::retry:
            // A cancel that came after this attempt ended but before it was reported.
            if (m_cancelled) {
                finish(connection({ HttpStream::Failure::cancelled, "cancelled" }));
                return;
            }
            // The wait grows with the attempt number: 0.35 after the first, 0.7 after the second,
            // 1.05 after the third. The counter goes up before send, which reads it to decide
            // whether a further retry is allowed.
            m_retryTimer = m_queue.after(retryStep * m_attempt, [self = shared_from_this()] {
                ++self->m_attempt;
                self->send();
            });
            return;
        case ServiceAttempt::Mode::errorBody:
            // A stopped stream counts as a complete one here, so the collected part of the body is
            // still reported. With other connection failures that failure is reported in place of
            // the HTTP status.
            if (end.failure != HttpStream::Failure::none && end.failure != HttpStream::Failure::stopped) {
                finish(connection(end));
                return;
            }
            // A 404 gives code 404 and the text "HTTP 404: " followed by at most 200 characters of
            // the body.
            finish(planner(reader.statusCode, "HTTP " + std::to_string(reader.statusCode) + ": " + prefix(reader.collected, errorBodyCharacters)));
            return;
        case ServiceAttempt::Mode::stream:
            break;
        }
        // Recorded before the outcome is examined, so a stream that broke off or carried an error
        // event still counts the tokens it had reported.
        CostMeter::record(m_model, reader.messages.inputTokens(), reader.messages.outputTokens());
        if (reader.errorEvent) {
            finish(planner(2, reader.messages.errorDescription()));
        } else if (reader.pendingTooLong) {
            finish(connection({ HttpStream::Failure::tooLarge, "a reply line is longer than " + std::to_string(MessageStream::maxPendingBytes) + " bytes" }));
        } else if (end.failure != HttpStream::Failure::none) {
            finish(connection(end));
        } else {
            // Text after the last line feed was not posted by the reader. For a reply "a\nb", "a"
            // was posted while streaming and "b" is handed over here, ahead of onFinish. A failed
            // stream drops this rest, as it may be half a line.
            if (!reader.messages.pending().empty())
                (*m_onLine)(reader.messages.pending());
            finish(std::nullopt);
        }
    }

    void finish(std::optional<Failure> failure)
    {
        // Set before the callback runs, so a cancel from inside onFinish returns at once.
        m_finished = true;
        if (failure)
            failure->description = redacted(std::move(failure->description), m_key);
        // Moved to a local so that whatever the callback captured is released when this returns,
        // not when the last holder lets go of the exchange. The member is cleared explicitly
        // because a moved-from std::function has no specified content.
        OnFinish onFinish = std::move(m_onFinish);
        m_onFinish = nullptr;
        onFinish(std::move(failure));
    }

    MainQueue& m_queue;
    std::string m_model;
    std::string m_key;
    HttpRequest m_request;
    std::shared_ptr<const OnLine> m_onLine;
    OnFinish m_onFinish;
    int m_attempt = 1;
    bool m_finished = false;
    bool m_cancelled = false;
    SourceHandle m_retryTimer;
    std::shared_ptr<HttpStream> m_stream;
};

// The lock covers only reading the pointer. stream() asks once, so a later setService does not
// move a running exchange to another queue.
MainQueue& callbackQueue()
{
    Settings& s = settings();
    std::lock_guard guard(s.lock);
    return s.queue ? *s.queue : MainQueue::shared();
}

// Strips quotes, apostrophes, full stops and white space from both ends, leaving those inside
// alone: "\"A green valley.\" " becomes "A green valley". The result points into the given text
// and must not outlive it.
std::string_view trimmingCaptionValue(std::string_view text)
{
    auto strip = [](std::string_view character) {
        return character == "\"" || character == "'" || character == "." || Text::isWhitespace(Text::firstScalar(character))
            || Text::isNewline(Text::firstScalar(character));
    };
    std::vector<std::string_view> characters = Text::graphemes(text);
    std::size_t first = 0, last = characters.size();
    while (first < last && strip(characters[first]))
        ++first;
    while (last > first && strip(characters[last - 1]))
        --last;
    // With nothing left, characters[first] would lie past the end, so the pointers below must not
    // be formed.
    if (first == last)
        return {};
    return std::string_view(characters[first].data(), std::size_t(characters[last - 1].data() + characters[last - 1].size() - characters[first].data()));
}

// Folds only the line's ASCII letters to upper case, so the key must be given in upper case:
// "Prompt: x" starts with "PROMPT:", but a key "prompt:" would match no line.
bool startsWithKey(std::string_view line, std::string_view key)
{
    if (line.size() < key.size())
        return false;
    for (std::size_t i = 0; i < key.size(); ++i) {
        char c = line[i];
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        if (c != key[i])
            return false;
    }
    return true;
}

}

const std::string& layoutModel()
{
    static const std::string model = RunConfig::current().layoutModel.value_or("claude-haiku-5-5");
    return model;
}

const std::string& dressingModel()
{
    static const std::string model = RunConfig::current().plannerModel.value_or("claude-sonnet-5-5");
    return model;
}

void setApiKey(KeyProvider provider) { keySetting().set(std::move(provider)); }

std::optional<std::string> apiKey() { return keySetting().key(); }

void setService(std::string baseURL, MainQueue* queue)
{
    Settings& s = settings();
    std::lock_guard guard(s.lock);
    s.url = std::move(baseURL);
    s.queue = queue;
}

std::string serviceURL()
{
    Settings& s = settings();
    std::lock_guard guard(s.lock);
    return s.url.empty() ? ServiceKey::serviceURL() : s.url;
}

std::string requestBody(std::string_view model, std::string_view system, std::string_view user,
    std::span<const ReferenceImage> images, int maxTokens)
{
    nlohmann::json content;
    // Without photos the content is a plain string; with them it is a list of blocks, the photos
    // first and the text last.
    if (images.empty()) {
        content = user;
    } else {
        content = nlohmann::json::array();
        for (const ReferenceImage& image : images) {
            content.push_back({ { "type", "image" },
                { "source", { { "type", "base64" }, { "media_type", "image/jpeg" }, { "data", image.jpegBase64 } } } });
        }
        content.push_back({ { "type", "text" }, { "text", user } });
    }
    // Chosen by a lower-case "haiku" anywhere in the name, so "claude-haiku-5-5" gets "disabled"
    // and a name without it, even an empty one, gets the other value.
    bool haiku = model.find("haiku") != std::string_view::npos;
    nlohmann::json body {
        { "model", model },
        { "max_tokens", maxTokens },
        { "stream", true },
        { "system", system },
        { "thinking", { { "type", haiku ? "disabled" : "between_tools" } } },
        { "messages", nlohmann::json::array({ { { "role", "user" }, { "content", content } } }) },
    };
    // Invalid UTF-8 in a description is replaced with U+FFFD; the default handler would throw.
    return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::shared_ptr<Exchange> stream(std::string_view model, std::string_view system, std::string_view user,
    std::span<const ReferenceImage> images, int maxTokens, OnLine onLine, OnFinish onFinish)
{
    MainQueue& queue = callbackQueue();
    std::optional<std::string> key = apiKey();
    // Posted rather than called, so onFinish runs only after the caller has the result. That
    // result is null, so callers must test it before cancelling.
    if (!key) {
        queue.post([onFinish = std::move(onFinish)] { onFinish(planner(1, "no API key")); });
        return nullptr;
    }
    HttpRequest request;
    request.url = serviceURL() + "/v1/messages";
    request.headers = { { "x-api-key", *key }, { "anthropic-version", "2023-06-01" }, { "content-type", "application/json" } };
    request.body = requestBody(model, system, user, images, maxTokens);
    request.idleTimeout = timeout;
    request.totalTimeout = totalTimeout;
    request.maxBodyBytes = maxReplyBytes;
    // The key moves only now because the headers above copy it first. The exchange keeps it to
    // blank it out of failure texts.
    auto exchange = std::make_shared<StreamExchange>(queue, std::string(model), std::move(*key), std::move(request), std::move(onLine), std::move(onFinish));
    // Cannot be done in the constructor: send uses shared_from_this, which needs a shared pointer
    // that already owns the object.
    exchange->send();
    return exchange;
}

std::string userMessage(std::string_view description, const std::optional<std::vector<std::string>>& draft, bool photos)
{
    std::string message = "Design the map for: ";
    message += description;
    if (photos) {
        message += "\nReference photo(s) attached: make the map feel like this place seen from above. Keep its landscape "
                   "(mountains as raised # plateaus along the map's edges, valleys, rivers and lakes where the photo has "
                   "them), its buildings and things, and take COLORS and LIGHT from the photo. The map is the ground where "
                   "people walk: SNOW yes only when that ground is snow-covered (distant snowy peaks alone are SNOW no, "
                   "BIOME meadow or forest); green grass means a green world.";
    }
    if (draft && draft->size() == 16) {
        message += "\nA rough draft of the layout is already on screen. Keep its broad shapes (where the water, plateaus "
                   "and open ground are) unless they contradict the prompt, and improve it: add the paths, buildings, "
                   "landmarks and details the prompt needs.\nDraft:";
        // Rows get a two-digit number and bars on both sides, as in "07|...|" and "12|...|", so
        // spaces at either end of a row stay visible.
        for (std::size_t i = 0; i < draft->size(); ++i) {
            message += '\n';
            message += char('0' + i / 10);
            message += char('0' + i % 10);
            message += '|';
            message += (*draft)[i];
            message += '|';
        }
    }
    return message;
}

// The exchange is not handed out, so a caption cannot be cancelled. Without a key, done still
// hears an absent prompt and no things, through the posted onFinish.
void caption(std::span<const ReferenceImage> images, std::string_view text,
    std::function<void(std::optional<std::string>, std::vector<std::string>)> done)
{
    struct Collected {
        std::string prompt;
        std::vector<std::string> things;
    };
    // Shared by both callbacks, which run on the same queue one after the other, so it needs no
    // lock.
    auto collected = std::make_shared<Collected>();
    std::string user = text.empty()
        ? std::string("Describe this place.")
        : "The user wrote: \"" + std::string(text) + "\". Start the PROMPT with their words, then add what the photos show.";
    auto onLine = [collected](const std::string& line) {
        std::string_view trimmed = Text::trimmingWhitespaceAndNewlines(line);
        if (startsWithKey(trimmed, "PROMPT:")) {
            // Both labels are 7 bytes long, which is where the 7 here and below comes from.
            collected->prompt = std::string(trimmingCaptionValue(trimmed.substr(7)));
        } else if (startsWithKey(trimmed, "THINGS:")) {
            // A later THINGS line replaces an earlier one, just as a later PROMPT line does.
            collected->things.clear();
            for (std::string_view piece : Text::split(trimmed.substr(7), ",")) {
                std::string thing = Text::lowercased(Text::trimmingWhitespace(piece));
                // " Yurt, none,, Horse" yields "yurt" and "horse".
                if (!thing.empty() && thing != "none")
                    collected->things.push_back(std::move(thing));
            }
        }
    };
    auto onFinish = [collected, done = std::move(done)](std::optional<Failure> failure) {
        std::optional<std::string> prompt;
        if (!failure && !collected->prompt.empty())
            prompt = collected->prompt;
        // Unlike the prompt, things that arrived before a failure are still passed on.
        std::vector<std::string> things = collected->things;
        if (things.size() > 3)
            things.resize(3);
        done(std::move(prompt), std::move(things));
    };
    (void)stream(layoutModel(), captionSystem, user, images, 120, onLine, onFinish);
}

}
