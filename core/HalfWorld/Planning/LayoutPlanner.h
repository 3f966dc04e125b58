#pragma once

#include "core/HalfWorld/Planning/ReferenceImage.h"
#include "core/HalfWorld/ServiceKey/ServiceKey.h"

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dioravel {

class MainQueue;

// The client of the hosted model service through which worlds are planned: one request with a
// system text, one user message and reference photos, its reply handed back line by line on the
// main queue while the model writes.
namespace LayoutPlanner {

// A failure of an exchange. Made here: domain "LayoutPlanner", code 1 (no key), the HTTP status,
// or 2 (an error event). Failures of the connection keep their own domain, "HttpStream".
struct Failure {
    std::string domain;
    int code = 0;
    std::string description;
    friend bool operator==(const Failure&, const Failure&) = default;
};

using KeyProvider = ServiceKey::Provider;
using OnLine = std::function<void(const std::string&)>;
using OnFinish = std::function<void(std::optional<Failure>)>;

// Seconds without data, and for the whole of one attempt: a build reads no plan after its 9 s
// deadline, so a stream that trickles on past a minute is read by nobody.
inline constexpr double timeout = 20;
inline constexpr double totalTimeout = 60;
inline constexpr int maxAttempts = 4;

// HAVRELLE_LAYOUT_MODEL and HAVRELLE_PLANNER_MODEL when present (even empty); read once.
const std::string& layoutModel();
const std::string& dressingModel();

// The key provider (ServiceKey::defaultKey until replaced) may be replaced at any time, from any
// thread; each stream reads it once.
void setApiKey(KeyProvider provider);
// The current provider's key, usable (ServiceKey::usable) or none.
std::optional<std::string> apiKey();

// Where requests go and whose main queue gets the callbacks; the configured address
// (ServiceKey::serviceURL, also for an empty `baseURL`) and the shared queue unless replaced (tests
// point it at a loopback server and a queue on a virtual clock).
void setService(std::string baseURL, MainQueue* queue);
std::string serviceURL();

// The request body, compact JSON.
std::string requestBody(std::string_view model, std::string_view system, std::string_view user,
    std::span<const ReferenceImage> images, int maxTokens);

// A running exchange; cancelling makes its pending wait or read fail, which reaches onFinish.
class Exchange {
public:
    virtual ~Exchange() = default;
    virtual void cancel() = 0;
};

// Never blocks and never calls back on the caller's stack. Without a key: no exchange, and
// onFinish hears code 1 later. onLine hears each reply line in order, onFinish exactly once after
// them, both on the main queue.
std::shared_ptr<Exchange> stream(std::string_view model, std::string_view system, std::string_view user,
    std::span<const ReferenceImage> images, int maxTokens, OnLine onLine, OnFinish onFinish);

// The user message of a layout stream: the description, a paragraph on attached photos, and a
// 16-row draft to improve (other row counts are left out).
std::string userMessage(std::string_view description, const std::optional<std::vector<std::string>>& draft, bool photos);

inline constexpr std::string_view captionSystem = "You turn reference photos into a prompt for a top-down pixel-art world generator. Reply with exactly two lines and nothing else:\n"
                                                  "PROMPT: <one line of at most 22 words, like \"a green alpine valley with a glacial river, yurts and log cabins, pine forest and snowy peaks\">\n"
                                                  "THINGS: <the 1-3 most distinctive objects, animals or buildings you can see, singular, comma separated, like \"yurt, log cabin, horse\">\n"
                                                  "Name the landscape, the water, the buildings and things. Several photos are one place: merge them. No people, clothing, camera or weather words. Plain landscape (trees, rocks, grass, mountains, rivers) is never a THING.";

// Asks the model to describe the photos; done hears the prompt (absent on any failure or without
// a PROMPT line) and up to three things, once, on the main queue.
void caption(std::span<const ReferenceImage> images, std::string_view text,
    std::function<void(std::optional<std::string>, std::vector<std::string>)> done);

}

}
