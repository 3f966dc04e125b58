#pragma once

#include "core/HalfWorld/CustomProps/Request.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace dioravel {
class MainQueue;
}

// One drawing request to the hosted model service, its reply streamed in and read whole, never
// past a deadline on the queue's clock. Statuses 429, 500, 502, 503 and 529 are asked again
// twice, after 0.5 s and 1 s.
namespace dioravel::ClaudeStream {

struct Request {
    CustomProps::Model model = CustomProps::Model::sonnet;
    std::string key; // present and usable: the caller checked
    std::string system;
    std::string user;
    int maxTokens = 0;
    double deadline = 0; // on the queue's clock
};

struct Reply {
    std::string text;
    std::int64_t outputTokens = 0;
};

// The whole reply text so far, after each text delta; on the thread that reads the reply.
using OnText = std::function<void(const std::string& text)>;
// Exactly once, on the queue, unless the exchange was cancelled first.
using Done = std::function<void(CustomProps::Outcome<Reply>)>;

class Exchange {
public:
    virtual ~Exchange() = default;
    // From the queue's thread: ends the exchange; done is never called.
    virtual void cancel() = 0;
};

// The request body, compact JSON.
std::string requestBody(CustomProps::Model model, std::string_view system, std::string_view user, int maxTokens);

// Sends to <serviceURL>/v1/messages. Never calls back on the caller's stack.
std::shared_ptr<Exchange> stream(MainQueue& queue, std::string_view serviceURL, Request request, OnText onText, Done done);

}
