/*
 * Wires a build to the real planner, library, thread pool and prop store by filling a Services
 * value with small forwarding functions. The standard set goes through the same wiring as a custom
 * one, differing only in the queue, pool and store handed in.
 */
#include "core/HalfWorld/WorldBuild/BuildServices.h"

#include "core/HalfWorld/Foundation/WorldLibrary.h"
#include "core/HalfWorld/Library/CustomPropStore.h"
#include "core/HalfWorld/Planning/WorldPrompt.h"
#include "core/HalfWorld/WorldBuild/SharedPropStore.h"
#include "platform/runloop/RandomSource.h"
#include "platform/runloop/WorkerPool.h"

namespace dioravel::WorldBuild {

Services Services::standard()
{
    return on(MainQueue::shared(), WorkerPool::shared(), std::make_shared<SharedPropStore>(CustomPropStore::Store::shared()));
}

Services Services::on(MainQueue& queue, WorkerPool& workers, std::shared_ptr<PropStore> props)
{
    Services services;
    // Only the addresses are kept; the struct does not own the queue or the pool.
    services.queue = &queue;
    services.workers = &workers;
    services.stream = [](std::string_view model, std::string_view system, std::string_view user, std::span<const ReferenceImage> images,
                          int maxTokens, LayoutPlanner::OnLine onLine, LayoutPlanner::OnFinish onFinish) {
        // A stream is never cancelled: its later lines are dropped by the build.
        (void)LayoutPlanner::stream(model, system, user, images, maxTokens, std::move(onLine), std::move(onFinish));
    };
    services.caption = [](std::span<const ReferenceImage> images, std::string_view text, CaptionDone done) {
        LayoutPlanner::caption(images, text, std::move(done));
    };
    // Must be set before the idea function below, which copies this pointer when it is created.
    // Changing services.random or services.workers afterwards does not affect that function.
    services.random = RandomSource::makeSystem();
    services.idea = [workers = services.workers, random = services.random](const std::string& prompt, std::function<void(WorldSpec)> done) {
        // The prompt is captured by value because the caller's string may be gone by the time a
        // worker runs the task.
        workers->submit([prompt, random] { return WorldPrompt::spec(prompt, *random).spec; }, std::move(done));
    };
    services.props = std::move(props);
    services.save = [](const WorldSpec& spec) { return WorldLibrary::save(spec); };
    return services;
}

}
