// The stages of a world build as the running program takes them: composing the world settings from a
// planner reply, merging the two replies, the first preview (ground painted), a redraw over the
// kept ground, the draft grid read back from a map, and a whole offline build from start to done.
#include "core/HalfWorld/Planning/KeywordSketch.h"
#include "core/HalfWorld/Planning/WorldBuildWords.h"
#include "core/HalfWorld/Planning/WorldPrompt.h"
#include "core/HalfWorld/WorldBuild/Composition.h"
#include "core/HalfWorld/WorldBuild/PlanMerge.h"
#include "core/HalfWorld/WorldBuild/PreviewRenderer.h"
#include "core/HalfWorld/WorldBuild/WorldBuildJob.h"
#include "core/HalfWorld/Worlds/HalfWorlds.h"
#include "platform/runloop/MainQueue.h"
#include "platform/runloop/RandomSource.h"
#include "platform/runloop/VirtualClock.h"
#include "platform/runloop/WorkerPool.h"

#include <benchmark/benchmark.h>

using namespace dioravel;
using namespace dioravel::WorldBuild;

namespace {

// The shore sides the compositions draw.
const std::unique_ptr<RandomSource> draws = RandomSource::makeSystem();

constexpr const char* sentence = "a snowy harbour town on a hill with a dragon statue";

// The build state as it stands once both planner replies have arrived, which the stage benchmarks
// start from. The draft and dress parsers are fed line by line, as streamed text would reach them,
// so no model is needed.
State heard()
{
    State state;
    state.prompt = state.userText = sentence;
    state.id = "bench-world-abcd";
    // The seed comes from the sentence, so every benchmark starts from the same sketch.
    state.seed = stableSeed(sentence);
    state.sketch = KeywordSketch::plan(sentence, state.seed);
    for (const char* line : { "NAME: Fjord Haven", "BIOME: snow", "SNOW: yes", "WALLS: cliff", "LIGHT: dawn", "LIQUID: sea",
             "COLORS: ground=#8A9A70 stone=#808080 water=#3060A0 leaves=#406030 accent=#C04030", "MAP:" })
        state.draft.feed(line);
    // The map rows must follow the MAP: line. The keyword sketch's own grid stands in for the one
    // a planner would draw.
    for (const std::string& row : state.sketch.grid)
        state.draft.feed(row);
    for (const char* line : { "STYLE: viking | longhouses", "CUSTOM: dragon statue | green stone | 5 5 | large", "CUSTOM: goat | white | 9 9 | small",
             "DECOR: birch | white bark | 8 | medium" })
        state.dress.feed(line);
    return state;
}

// The state and the merged plan are made before the loop, so only composeSpec is timed. The plan
// is dereferenced unchecked: the lines fed in heard() must keep giving a plan that merges.
void composeStage(benchmark::State& bench)
{
    const State state = heard();
    const LayoutPlan plan = *mergedPlan(state);
    for (auto _ : bench)
        benchmark::DoNotOptimize(composeSpec(state, plan, *draws).seed);
}

// Merges the same unchanged state each time; reading the size of the customs uses the result, so
// the merge can't be optimised away.
void mergeStage(benchmark::State& bench)
{
    const State state = heard();
    for (auto _ : bench)
        benchmark::DoNotOptimize(mergedPlan(state)->customs.size());
}

// A new renderer for each iteration means that no ground is kept from the one before, so each
// render pays for painting it. Making and destroying the renderer is part of the time.
void firstPreview(benchmark::State& bench)
{
    HalfWorlds::install();
    const State state = heard();
    const WorldSpec spec = composeSpec(state, *mergedPlan(state), *draws);
    for (auto _ : bench) {
        PreviewRenderer renderer;
        benchmark::DoNotOptimize(renderer.render(spec, true).image.get());
    }
}

// The render before the loop leaves the ground in the renderer, and its cost stays out of the
// figure. The same renderer must then serve every iteration.
void redrawOverKeptGround(benchmark::State& bench)
{
    HalfWorlds::install();
    const State state = heard();
    WorldSpec spec = composeSpec(state, *mergedPlan(state), *draws);
    PreviewRenderer renderer;
    renderer.render(spec, true);
    for (auto _ : bench) {
        // The count keeps growing, so each spec differs from the last one drawn, and a longer run
        // ends with more trees than a short one.
        ++spec.treeCount; // props change, the ground stays
        benchmark::DoNotOptimize(renderer.render(spec, true).image.get());
    }
}

// The items come from one render of the harbour skeleton before the loop; what is timed is only
// the reading of the coarse grid from the theme and those items.
void draftGrid(benchmark::State& bench)
{
    HalfWorlds::install();
    const State state = heard();
    const Theme theme { skeletonSpec(state, Skeletons::Kind::harbour, std::nullopt, *draws) };
    PreviewRenderer renderer;
    const std::vector<PlacedItem> items = renderer.render(theme.spec, true).items;
    for (auto _ : bench)
        benchmark::DoNotOptimize(PreviewRenderer::coarseGrid(theme, items).data());
}

// Without a planner: the streams fail at once, the idea comes at once, nothing is drawn by hand.
void wholeOfflineBuild(benchmark::State& bench)
{
    // Installed before the loop, so that its cost is not counted as part of a build.
    HalfWorlds::install();
    for (auto _ : bench) {
        VirtualClock clock;
        MainQueue queue(clock);
        WorkerPool workers(queue, 0);
        Services services;
        services.queue = &queue;
        services.workers = &workers;
        // The failure is posted, not called directly, so onFinish runs from the queue after the
        // stream call has returned, as a reply from a network would.
        services.stream = [&](std::string_view, std::string_view, std::string_view, std::span<const ReferenceImage>, int, LayoutPlanner::OnLine,
                              LayoutPlanner::OnFinish onFinish) { queue.post([onFinish] { onFinish(LayoutPlanner::Failure { "LayoutPlanner", 1, "no API key" }); }); };
        services.caption = [](std::span<const ReferenceImage>, std::string_view, Services::CaptionDone) {};
        services.random = RandomSource::makeSystem();
        services.idea = [&](const std::string& prompt, std::function<void(WorldSpec)> done) {
            // The job copies the prompt and shares the random source, so it holds no reference to
            // the callback's arguments while it waits or runs.
            workers.submit([prompt, random = services.random] { return WorldPrompt::spec(prompt, *random).spec; }, std::move(done));
        };
        services.props = Services::standard().props;
        // Reports success without writing, so no disk time is counted and no world is left behind.
        services.save = [](const WorldSpec&) -> Result<void> { return {}; };
        auto job = Job::make(sentence, {}, 0, services);
        bool done = false;
        // Set before start(), so the end of the build can't be missed. The flag outlives the
        // callback's use in the loop below.
        job->onDone = [&](const Finished&) { done = true; };
        job->start();
        // Drains what is queued, then moves the virtual clock on by 0.05 s, so timed waits cost no
        // real waiting. Only onDone ends the loop: a change that keeps the job from finishing
        // hangs the benchmark.
        while (!done) {
            queue.drain();
            queue.advance(0.05);
        }
    }
}

}

BENCHMARK(composeStage)->Unit(benchmark::kMicrosecond);
BENCHMARK(mergeStage)->Unit(benchmark::kMicrosecond);
BENCHMARK(firstPreview)->Unit(benchmark::kMillisecond);
BENCHMARK(redrawOverKeptGround)->Unit(benchmark::kMillisecond);
BENCHMARK(draftGrid)->Unit(benchmark::kMillisecond);
BENCHMARK(wholeOfflineBuild)->Unit(benchmark::kMillisecond);
