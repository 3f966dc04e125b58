#pragma once

#include "core/HalfWorld/Foundation/LayoutPlan.h"
#include "core/HalfWorld/Foundation/PaintContext.h"
#include "core/HalfWorld/Foundation/PropArt.h"
#include "core/HalfWorld/Library/PlaceholderArt.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dioravel {
class MainQueue;
}

// The art of each world's custom props. A prop is known by its key, "<world id>|<prop key>"; the
// scene asks with "|flip" (mirrored) and then "|wade" (standing in water) appended. The store
// hands out art to place at once (the finished drawing, else a partial one, catalog art or a
// placeholder), runs one drawing job per key through the installed drawer, tells waiters of
// partial and finished art, lets a planned prop share the drawing of a prop guessed earlier, gives
// substitutes when a build stops waiting, and keeps finished drawings in the props folder.
namespace dioravel::CustomPropStore {

// "<world id>|<the prop's key>".
std::string key(std::string_view world, const LayoutPlan::CustomProp& prop);
// The name's words: lower-cased letter runs, a plural "s" dropped from runs of 5 or more that do
// not end in "ss", without runs shorter than 3 and without stop words ("the", "giant", ...).
std::set<std::string> words(std::string_view name);
// The key's seed, 0...99990.
std::int64_t seed(std::string_view key);

// (art, final): partial art any number of times, then final art exactly once.
using Update = std::function<void(const PropArt& art, bool final)>;
using Observer = std::function<void(const std::string& key)>;

// Main thread, except art and ready, which placers drawing a preview on a worker call too: a lock
// keeps the store whole (waiters and observers are told under it, on the main thread). Drawers
// answer from any thread; their answers come back through the queue.
class Store {
public:
    // The props folder is where finished drawings are kept; the queue is where drawers' answers
    // are handled.
    Store(MainQueue& queue, std::filesystem::path folder);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // The store of the running program, on the shared queue and the made worlds' props folder.
    static Store& shared();

    // Registers a prop guessed before the plan exists (planned props may share its drawing) and
    // starts its job.
    void prefetchEarly(const LayoutPlan::CustomProp& prop, std::string_view world, const Palette& palette);
    // Registers the prop and starts its job.
    void prefetch(const LayoutPlan::CustomProp& prop, std::string_view world, const Palette& palette);
    // Art to place now; registers the prop but starts no job. Interim art carries the key (with
    // "|flip" when mirrored) as its custom key, so the scene can subscribe for better art.
    PropArt art(const LayoutPlan::CustomProp& prop, std::string_view world, const PaintContext& paint, bool flip);
    // The key's final art, from memory or the props folder; none while there is none.
    std::optional<PropArt> ready(std::string_view key);
    // Calls back at once with final art when there is some; else waits for it (hearing partial
    // art meanwhile) and starts the key's job.
    void request(std::string_view key, Update update);
    // Gives every listed key still without final art a substitute, now: its partial art, the
    // fallback drawing, the stub for a large prop, else the empty art. A running job goes on and
    // later only rewrites the key's files.
    void finalizeNow(std::span<const std::string> keys);

    // Told the key whenever final (partial) art arrives; never removed.
    std::vector<Observer> onArrive;
    std::vector<Observer> onPartial;

private:
    struct Request {
        LayoutPlan::CustomProp prop;
        Palette palette;
        std::int64_t seed = 0;
    };

    std::string resolved(const std::string& key) const;
    void adopt(const LayoutPlan::CustomProp& prop, const std::string& key, std::string_view world);
    void registerProp(const LayoutPlan::CustomProp& prop, std::string_view world, const Palette& palette);
    void start(const std::string& key);
    bool startCreature(const std::string& key, const Request& request);
    void gotPartial(const std::string& key, PropArt art);
    void deliver(const std::string& key, std::optional<PropArt> result);
    PropArt substitute(const Request& request) const;
    void finalize(const std::string& key, PropArt art);
    void notify(const std::string& key, const PropArt& art);
    PropArt withSway(PropArt art, const std::string& key) const;
    std::optional<PropArt> libraryArt(const std::string& key, const LayoutPlan::CustomProp& prop, const PaintContext& paint);
    void save(const std::string& key, const PropArt& art, bool interim) const;

    MainQueue& m_queue;
    std::filesystem::path m_folder;
    // Drawers' answers reach the store only while it lives.
    std::shared_ptr<Store*> m_self;

    std::map<std::string, PropArt, std::less<>> m_art;
    std::map<std::string, Request, std::less<>> m_requests;
    std::set<std::string, std::less<>> m_inFlight;
    std::map<std::string, PropArt, std::less<>> m_partial;
    std::map<std::string, PropArt, std::less<>> m_library;
    std::map<std::string, std::vector<Update>, std::less<>> m_waiting;
    // Early props in the order they were first registered.
    std::vector<std::pair<std::string, LayoutPlan::CustomProp>> m_early;
    std::map<std::string, std::string, std::less<>> m_alias;
    std::set<std::string, std::less<>> m_forced;
    // Recursive: waiters told under it may ask the store again.
    mutable std::recursive_mutex m_lock;
};

// The shared store's art and final art, for the placers.
PropArt art(const LayoutPlan::CustomProp& prop, std::string_view world, const PaintContext& paint, bool flip);
std::optional<PropArt> ready(std::string_view key);

}
