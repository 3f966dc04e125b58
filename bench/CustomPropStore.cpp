#include "core/HalfWorld/Library/CustomPropStore.h"
#include "core/HalfWorld/CustomProps/Render.h"
#include "core/HalfWorld/Library/CustomPropHook.h"
#include "platform/runloop/MainQueue.h"
#include "platform/runloop/VirtualClock.h"
#include "platform/runloop/WorkerPool.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

using namespace dioravel;

namespace {

// A shape program of ten shapes, as the service draws a small prop.
constexpr const char* well = "size 30 34\nline 2 wood 5,30 5,8\nline 2 wood 24,30 24,8\npoly wood 1,10 15,1 28,10 28,12 1,12\n"
                             "poly wood:dark 4,12 26,12 24,14 6,14\nrect 3 20 24 13 stone\nellipse 15 20 12 4 stone:light\n"
                             "ellipse 15 20 9 2 water:dark\nline 1 bark 15,12 15,19\nrect 13 17 4 3 wood\ndot 15 5 gold";

// A fresh folder for the props and the reply cache, on the queue of a virtual clock with a pool
// that works on the caller's thread, as the running program's store would be but without waits.
struct Bench {
    std::filesystem::path root = std::filesystem::temp_directory_path() / ("dioravel-bench-props-" + std::to_string(::getpid()));
    VirtualClock clock;
    MainQueue queue { clock };
    WorkerPool pool { queue, 0 };

    Bench()
    {
        std::filesystem::create_directories(root / "props");
        ::setenv("HAVRELLE_PROPS_CACHE", (root / "cache").c_str(), 1);
        CustomProps::setService("http://127.0.0.1:9", &queue, &pool); // never reached: every reply is cached
        CustomProps::setApiKey([] { return std::nullopt; });
    }
    ~Bench()
    {
        CustomPropHook::setDraw({});
        std::filesystem::remove_all(root);
    }
};

LayoutPlan::CustomProp stoneWell() { return { "Stone Well", "with a wooden roof", 0, 0, "medium", {} }; }

// A drawer that finishes every job at once with the same small art, so that only the store's own
// work is measured.
void drawAtOnce()
{
    PropArt art(std::make_shared<Canvas>(30, 34, RGBA { 120, 90, 60, 255 }), 15, 33, { 0, 0, 6, 2 }, { 10, 4 });
    CustomPropHook::setDraw([art](CustomPropHook::Job, CustomPropHook::Partial, CustomPropHook::Finish finish) { finish(art); });
}

// From registering a prop whose reply is cached to its finished art in the waiter's hands: the
// default drawer, the cache read, parsing, finishing and the props folder write.
void cachedPropToFinishedArt(benchmark::State& state)
{
    Bench bench;
    CustomPropHook::installDefault();
    LayoutPlan::CustomProp prop = stoneWell();
    Palette palette;
    CustomProps::ReplyCache::write(CustomProps::cacheFolder(),
        CustomProps::cacheKey(CustomProps::sized(prop.name + ": " + prop.description, CustomProps::Target { prop.artSize().width, prop.artSize().height }), palette,
            CustomProps::Model::sonnet, CustomProps::Representation::shapes),
        well);
    int world = 0;
    for (auto _ : state) {
        CustomPropStore::Store store(bench.queue, bench.root / "props");
        std::string id = "w" + std::to_string(world++);
        bool finished = false;
        store.prefetch(prop, id, palette);
        store.request(CustomPropStore::key(id, prop), [&](const PropArt&, bool final) { finished = final; });
        while (!finished)
            bench.queue.drain();
    }
}
BENCHMARK(cachedPropToFinishedArt)->Unit(benchmark::kMillisecond);

// The store's own work per drawn prop, with a drawer that answers at once: registering, the job,
// telling one waiter, and keeping the art in the props folder.
void storeOverheadPerRequest(benchmark::State& state)
{
    Bench bench;
    drawAtOnce();
    CustomPropStore::Store store(bench.queue, bench.root / "props");
    Palette palette;
    LayoutPlan::CustomProp prop = stoneWell();
    int world = 0;
    for (auto _ : state) {
        std::string id = "w" + std::to_string(world++);
        bool finished = false;
        store.prefetch(prop, id, palette);
        store.request(CustomPropStore::key(id, prop), [&](const PropArt&, bool final) { finished = final; });
        bench.queue.drain();
        benchmark::DoNotOptimize(finished);
    }
}
BENCHMARK(storeOverheadPerRequest)->Unit(benchmark::kMicrosecond);

// A placer asking for a prop whose final art the store holds.
void artOfAFinishedProp(benchmark::State& state)
{
    Bench bench;
    drawAtOnce();
    CustomPropStore::Store store(bench.queue, bench.root / "props");
    Palette palette;
    LayoutPlan::CustomProp prop = stoneWell();
    store.prefetch(prop, "w", palette);
    bench.queue.drain();
    for (auto _ : state)
        benchmark::DoNotOptimize(store.art(prop, "w", { palette, false }, true));
}
BENCHMARK(artOfAFinishedProp)->Unit(benchmark::kMicrosecond);

}
