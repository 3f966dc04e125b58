#pragma once

#include "core/HalfWorld/CustomProps/CustomProps.h"
#include "core/HalfWorld/CustomProps/ReplyCache.h"
#include "core/HalfWorld/CustomProps/Request.h"
#include "core/HalfWorld/Foundation/Palette.h"
#include "core/HalfWorld/Foundation/PropArt.h"
#include "core/HalfWorld/ServiceKey/ServiceKey.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace dioravel {
class Clock;
class MainQueue;
class WorkerPool;
}

// Drawing one custom prop through the hosted model service: a quick draft raced against the main
// drawing, previews while the reply streams, raw replies cached on disk. Offline, or without a
// key, only cached replies draw.
namespace dioravel::CustomProps {

// The prop's name in a description "<name>: <more>": the first non-empty piece of the
// description split once at ":", else the whole description.
std::string_view nameOf(std::string_view description);

// The key of the drawing requests: ServiceKey::defaultKey until the program installs its own
// provider. Replaced and read from any thread.
using ServiceKey::defaultKey;
void setApiKey(ServiceKey::Provider provider);
std::optional<std::string> apiKey();

// Where requests go, whose queue hears the answers, and which pool parses and finishes them: the
// configured address (ServiceKey::serviceURL, also for an empty `baseURL`), the shared queue and
// the shared pool unless replaced (tests use a loopback server, a
// queue on a virtual clock and a pool without threads). Main thread only.
void setService(std::string baseURL, MainQueue* queue, WorkerPool* pool);

// Decides which previews of one drawing reach the caller: a complete draft once, main previews at
// most every 0.12 s and never after a draft was shown, nothing once the drawing ended.
class PartialGate {
public:
    static constexpr double interval = 0.12;

    PartialGate(const Clock& clock, std::function<void(PropArt)> sink, bool mainPartials);
    // From any thread; the sink is called outside the lock.
    void offer(PropArt art, bool draft);
    void close();
    // When the first preview passed.
    std::optional<double> first() const;

private:
    const Clock& m_clock;
    std::function<void(PropArt)> m_sink;
    mutable std::mutex m_lock;
    double m_last = -1e300;
    bool m_draftShown = false;
    bool m_closed = false;
    bool m_mainPartials;
    std::optional<double> m_first;
};

struct Drawing {
    std::string description;
    Palette palette;
    std::int64_t seed = 0;
    Model model = Model::sonnet;
    Representation representation = Representation::shapes;
    std::optional<Model> draft; // a smaller model's quick drawing, raced against the main one
    bool useCache = true;
    std::optional<Target> target;
    bool streamPartials = false; // whether previews of the main drawing reach onPartial
    std::function<void(PropArt)> onPartial; // from any thread
};

using Rendered = std::function<void(Outcome<Result>)>;

// Main thread. done hears the result on a later turn of the queue: the main drawing, else the
// draft when the main one failed, else the main drawing's failure.
void render(Drawing drawing, Rendered done);

}
