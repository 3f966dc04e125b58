#pragma once

#include "core/HalfWorld/Foundation/LayoutPlan.h"
#include "core/HalfWorld/Foundation/Palette.h"
#include "core/HalfWorld/Foundation/WorldSpec.h"
#include "core/HalfWorld/Planning/LayoutPlanner.h"
#include "platform/base/Result.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dioravel {

class MainQueue;
class RandomSource;
class WorkerPool;

namespace WorldBuild {

// The custom-prop store as a build uses it: keys are "<world id>|<prop key>". Observers are
// called on the main queue.
class PropStore {
public:
    using Observer = std::function<void(const std::string& key)>;

    virtual ~PropStore() = default;
    // Starts finding or drawing the prop's art.
    virtual void prefetch(const LayoutPlan::CustomProp& prop, const std::string& world, const Palette& palette) = 0;
    // The same for a prop guessed from the prompt before any plan.
    virtual void prefetchEarly(const LayoutPlan::CustomProp& prop, const std::string& world, const Palette& palette) = 0;
    // The key whose art stands for this one (itself without an alias).
    virtual std::string resolved(const std::string& key) const = 0;
    // Finished art exists for the key.
    virtual bool ready(const std::string& key) const = 0;
    // Substitute art for every key still without finished art.
    virtual void finalizeNow(const std::set<std::string>& keys) = 0;
    // Observers stay registered for the life of the store.
    virtual void observe(Observer onArrive, Observer onPartial) = 0;
};

// Everything a build reaches outside itself. standard() is the program's; tests give a virtual
// clock's queue, a pool without threads and scripted services.
struct Services {
    using Stream = std::function<void(std::string_view model, std::string_view system, std::string_view user,
        std::span<const ReferenceImage> images, int maxTokens, LayoutPlanner::OnLine onLine, LayoutPlanner::OnFinish onFinish)>;
    using CaptionDone = std::function<void(std::optional<std::string>, std::vector<std::string>)>;
    using Caption = std::function<void(std::span<const ReferenceImage> images, std::string_view text, CaptionDone done)>;

    MainQueue* queue = nullptr; // timers, stream callbacks and results
    WorkerPool* workers = nullptr; // previews and the on-device idea
    Stream stream;
    Caption caption;
    // The on-device idea (or the keyword presets) for a description, made off the main thread;
    // done hears it on the main queue.
    std::function<void(const std::string& prompt, std::function<void(WorldSpec)> done)> idea;
    std::shared_ptr<PropStore> props;
    std::function<Result<void>(const WorldSpec&)> save;
    // The draws of a new world's id and of a shore's side; shared by the build's copies.
    std::shared_ptr<RandomSource> random;

    // The shared main queue and worker pool, the layout planner, the on-device model, the
    // library of made worlds and the program's custom-prop store.
    static Services standard();
    // The same on the given queue, pool and prop store (the queue and pool must outlive the build),
    // drawing from a system source of its own.
    static Services on(MainQueue& queue, WorkerPool& workers, std::shared_ptr<PropStore> props);
};

}

}
