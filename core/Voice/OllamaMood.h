#pragma once

#include "core/World/ChatMood.h"
#include "platform/base/Result.h"
#include "platform/net/HttpBody.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace dioravel {

class HttpStream;
class MainQueue;

// Judges the emotion of one spoken sentence with the local model server: a fixed judge prompt
// around the sentence goes to its generate endpoint, which answers in JSON; the answer becomes a
// mood, a score and a short reason. Requests run on their own threads; answers reach the main queue.
namespace OllamaMood {

inline constexpr std::string_view defaultModel = "llama3.2:3b";
inline constexpr std::string_view defaultURL = "http://127.0.0.1:11434/api/generate";
inline constexpr double timeoutSeconds = 60;
// A reply is a few hundred bytes; anything far beyond is no reply of the judge.
inline constexpr std::size_t maxReplyBytes = 1 << 20;

struct Endpoint {
    std::string model;
    std::string url;

    // HAVRELLE_VOICE_MODEL when present, even empty, else the default model; OLLAMA_URL (the whole
    // endpoint) when present, else the loopback default.
    static Endpoint fromEnvironment();
};

// The endpoint of this process, read from the environment at the first call.
const Endpoint& endpoint();

struct Verdict {
    ChatMood mood = ChatMood::neutral;
    double score = 0; // always within -1 ... 1
    std::string reason;
};

std::string prompt(std::string_view text);
// The generate request's JSON body for a sentence.
std::string requestBody(const Endpoint& endpoint, std::string_view text);
// A finished exchange read as a verdict, or the failure's text: not reachable, too slow, a status other
// than 200 with a "response" string, or a model answer that is no JSON object.
Result<Verdict> readReply(const Endpoint& endpoint, const HttpBody::Reply& reply);

// `done` runs once on the queue, also when the request is cancelled.
std::shared_ptr<HttpStream> classify(MainQueue& queue, const Endpoint& endpoint, std::string_view text,
    std::function<void(Result<Verdict>)> done);
// Loads the model before the first sentence; whatever comes back is ignored.
std::shared_ptr<HttpStream> warmUp(MainQueue& queue, const Endpoint& endpoint);

}

}
