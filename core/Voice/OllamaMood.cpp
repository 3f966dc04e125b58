/*
 * Builds a judging prompt around a sentence, posts it to the model server and reads the reply as a
 * mood, a score and a reason. classify() chains these steps: prompt() goes into requestBody(),
 * postTo() adds the limits, and readReply() interprets what comes back. Failures of the exchange
 * or of the reply's form become error text, whereas a missing or odd mood or score inside a valid
 * answer falls back to neutral or 0. Apart from the endpoint cached at first use, no state is kept
 * between calls.
 */
#include "core/Voice/OllamaMood.h"

#include "platform/base/RunConfig.h"
#include "platform/net/HttpStream.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace dioravel::OllamaMood {

namespace {

using Json = nlohmann::json;

// The moods are described by hand here, while prompt() builds the list of allowed names from
// ChatMoods::all, so a new mood needs a description here as well.
constexpr std::string_view promptLines[] = {
    "Judge the emotion of this spoken sentence (a speech transcript, so no punctuation or emoji). If it states a "
    "feeling, that feeling wins. Positive words about a bad situation are sarcasm, so negative.",
    "Moods: happy (pleased, warm), excited (thrilled, high energy), love (affection, romance, missing someone "
    "fondly, 'love you'), calm (relaxed, content), neutral (plain logistics, no emotion), sad (down, hurt, lonely), "
    "anxious (worried, stressed), angry (frustrated, annoyed, furious).",
};

// Text that is not UTF-8 (a sentence from the command line) is carried with replacement
// characters rather than refused.
std::string serialise(const Json& body) { return body.dump(-1, ' ', false, Json::error_handler_t::replace); }

HttpRequest postTo(const Endpoint& endpoint, std::string body)
{
    HttpRequest request;
    request.url = endpoint.url;
    request.headers = { { "Content-Type", "application/json" } };
    request.body = std::move(body);
    // The answer comes whole at the end, so the idle time is the whole time too.
    request.idleTimeout = timeoutSeconds;
    request.totalTimeout = timeoutSeconds;
    // A longer body ends as the tooLarge failure, which readReply() reports as an unreadable reply
    // and not as an unreachable server.
    request.maxBodyBytes = maxReplyBytes;
    return request;
}

// A server that was reached but kept silent past the time-out is running: starting it again helps nothing.
std::string unreachable(const Endpoint& endpoint, const HttpBody::Reply& reply)
{
    if (reply.failure == HttpStream::Failure::timedOut)
        return "Ollama at " + endpoint.url + " was reached but did not answer in time (" + reply.message + ").";
    return "Ollama is not reachable at " + endpoint.url + " (" + reply.message + "). Start it with `ollama serve`.";
}

// Spaces and tabs only: a line break inside the word is no match.
std::string_view trimBlanks(std::string_view text)
{
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The model's wording is not trusted to be exact: " Happy" is read as happy, while an unknown
// word, a missing field or a value that is no string gives neutral.
ChatMood moodOf(const Json& answer)
{
    auto field = answer.find("mood");
    if (field == answer.end() || !field->is_string())
        return ChatMood::neutral;
    std::string word(trimBlanks(field->get_ref<const std::string&>()));
    // The mood names are ASCII, so no other lower-casing can turn a word into one of them.
    std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ChatMoods::fromName(word).value_or(ChatMood::neutral);
}

// A whole string that is one finite number, without surrounding spaces.
std::optional<double> numberIn(const std::string& text)
{
    // strtod skips leading spaces by itself, so they are refused beforehand; trailing ones are
    // caught by the test of `end`.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front())))
        return std::nullopt;
    // strtod sets errno on overflow but never clears it, so an old ERANGE would otherwise spoil a
    // good number.
    errno = 0;
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || errno == ERANGE)
        return std::nullopt;
    return value;
}

// Accepts the forms a model may choose for a number: 0.4 and "0.4" both give 0.4, true gives 1,
// and 5 is clamped to 1. An array, an object or null gives 0.
double scoreOf(const Json& answer)
{
    auto field = answer.find("score");
    if (field == answer.end())
        return 0;
    std::optional<double> raw;
    if (field->is_boolean())
        raw = field->get<bool>() ? 1.0 : 0.0;
    else if (field->is_number())
        raw = field->get<double>();
    else if (field->is_string())
        raw = numberIn(field->get_ref<const std::string&>());
    // Not a number, infinite or NaN: no score at all, never a stored NaN.
    if (!raw || !std::isfinite(*raw))
        return 0;
    return std::clamp(*raw, -1.0, 1.0);
}

}

Endpoint Endpoint::fromEnvironment()
{
    const RunConfig& config = RunConfig::current();
    // value_or replaces only an absent setting, so an empty one is kept as it is.
    return { config.voiceModel.value_or(std::string(defaultModel)), config.ollamaUrl.value_or(std::string(defaultURL)) };
}

const Endpoint& endpoint()
{
    // Built once even when two threads call together; the reference then stays valid, and later
    // changes to the configuration have no effect on it.
    static const Endpoint once = Endpoint::fromEnvironment();
    return once;
}

std::string prompt(std::string_view text)
{
    std::string moods;
    for (ChatMood mood : ChatMoods::all) {
        if (!moods.empty())
            moods += ", ";
        moods += ChatMoods::name(mood);
    }
    std::string result;
    result += promptLines[0];
    result += '\n';
    result += promptLines[1];
    result += '\n';
    result += "Reply with ONLY this JSON: {\"mood\": one of [" + moods
        + "], \"score\": -1.0 (very negative) to 1.0 (very positive), \"reason\": short English phrase}";
    result += "\n\nSentence: ";
    result += text;
    return result;
}

std::string requestBody(const Endpoint& endpoint, std::string_view text)
{
    // With "stream" off the answer comes as one JSON object, which readReply() depends on. The
    // "num_predict" limit keeps answers short, but one cut off in the middle is no longer valid
    // JSON and ends as an unreadable reply.
    Json body = {
        { "model", endpoint.model },
        { "prompt", prompt(text) },
        { "stream", false },
        { "format", "json" },
        { "keep_alive", "30m" },
        { "options", { { "temperature", 0 }, { "num_predict", 60 } } },
    };
    return serialise(body);
}

// Unwraps two layers of JSON: the server's object, and the model's own answer carried as text in
// its "response" string. Failures of the exchange are handled first, as status and body mean
// something only after a completed one.
Result<Verdict> readReply(const Endpoint& endpoint, const HttpBody::Reply& reply)
{
    using Failure = HttpStream::Failure;
    if (reply.failure == Failure::tooLarge)
        return Error { "The model's reply could not be read." };
    if (reply.failure != Failure::none)
        return Error { unreachable(endpoint, reply) };

    // The last argument turns parse exceptions off, so malformed text yields a value that is no
    // object. Replacing it with an empty object lets the lookups below run on any body.
    Json object = Json::parse(reply.body, nullptr, false);
    if (!object.is_object())
        object = Json::object();
    auto response = object.find("response");
    if (reply.status != 200 || response == object.end() || !response->is_string()) {
        auto error = object.find("error");
        // Status 404 with {"error": "no such model"} reads "Ollama 404: no such model"; a body
        // without an error string reads "request failed".
        std::string message = error != object.end() && error->is_string() ? error->get<std::string>() : "request failed";
        return Error { "Ollama " + std::to_string(reply.status) + ": " + message };
    }
    Json answer = Json::parse(response->get_ref<const std::string&>(), nullptr, false);
    if (!answer.is_object())
        return Error { "The model's reply could not be read." };
    auto reason = answer.find("reason");
    // An answer of {"mood": "sad", "score": -2} becomes sad, -1 and an empty reason.
    return Verdict { moodOf(answer), scoreOf(answer), reason != answer.end() && reason->is_string() ? reason->get<std::string>() : "" };
}

std::shared_ptr<HttpStream> classify(MainQueue& queue, const Endpoint& endpoint, std::string_view text,
    std::function<void(Result<Verdict>)> done)
{
    // The endpoint is copied into the callback because the reply arrives after this call has
    // returned. The sentence is already part of the request body by then, so the caller's text
    // need not outlive the call.
    return HttpBody::post(queue, postTo(endpoint, requestBody(endpoint, text)), [endpoint, done = std::move(done)](HttpBody::Reply reply) {
        done(readReply(endpoint, reply));
    });
}

std::shared_ptr<HttpStream> warmUp(MainQueue& queue, const Endpoint& endpoint)
{
    // Sends no prompt, only the model's name and the same "keep_alive" as a real request, so the
    // loaded model stays ready equally long.
    return HttpBody::post(queue, postTo(endpoint, serialise({ { "model", endpoint.model }, { "keep_alive", "30m" } })), [](HttpBody::Reply) {});
}

}
