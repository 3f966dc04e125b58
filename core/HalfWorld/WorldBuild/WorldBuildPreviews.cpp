/*
 * Draws the previews shown while the plan is still coming in: the instant draft, the same draft in
 * the plan's colours, a map with only part of its rows, and the world as dressing arrives. Each
 * step builds a spec from the current state, queues its render and, except for the first draft,
 * emits a caption behind it. The draft also leaves a grid that later goes into the layout request
 * and fills rows the planner has not sent. Once the build is finalized, partial and dressing
 * redraws stop.
 */
#include "core/HalfWorld/WorldBuild/BuildWords.h"
#include "core/HalfWorld/WorldBuild/Composition.h"
#include "core/HalfWorld/WorldBuild/PlanMerge.h"
#include "core/HalfWorld/WorldBuild/WorldBuildJob.h"
#include "core/HalfWorld/WorldBuild/WorldLight.h"

#include <algorithm>

namespace dioravel::WorldBuild {

namespace {

// Seconds a dressing redraw waits. Lines that arrive meanwhile join it, because the plan is merged
// when the timer fires: three props within 0.4 s give one redraw.
constexpr double dressDelay = 0.4;

}

void Job::drawDraft()
{
    const std::optional<Skeletons::Kind> kind = Skeletons::pick(m_state.prompt);
    // The bare this holds because pump runs the callback only while it has the job locked.
    auto then = [this](const PreviewRenderer::Picture&, const std::vector<std::string>& grid) {
        if (m_draftSkeleton)
            m_draftGrid = grid;
        else if (m_spec.plan)
            m_draftGrid = m_spec.plan->grid;
        // Unless the prompt speaks of heights, each '#' in the draft grid becomes '.', so a row
        // "..#." is passed on as "....".
        if (m_draftGrid && !saysAny(m_state.prompt, heightWords())) {
            for (std::string& row : *m_draftGrid)
                std::ranges::replace(row, '#', '.');
        }
        startStreams();
    };
    if (!kind) {
        render(true, then);
        return;
    }
    // The skeleton is drawn in place of the sketch's world settings, which stays the build's.
    m_draftSkeleton = kind;
    renderSpec(skeletonSpec(m_state, *kind, std::nullopt, *m_services.random), true, true, then);
}

void Job::retintDraft()
{
    if (!m_draftSkeleton) {
        render(true);
    } else {
        // The draft keeps its skeleton and takes its colours and snow from m_spec, so the caller
        // must compose m_spec first, as handle does.
        WorldSpec skeleton = skeletonSpec(m_state, *m_draftSkeleton, std::nullopt, *m_services.random);
        skeleton.palette = m_spec.palette;
        skeleton.snow = m_spec.snow;
        skeleton.frozenSea = m_spec.frozenSea;
        const PlanDraft& draft = m_state.draft;
        skeleton.liquid = liquid(draft.biome.value_or(""), m_state.prompt,
            draft.liquid ? std::optional<std::string_view>(*draft.liquid) : std::nullopt);
        renderSpec(skeleton, true, false, {});
    }
    emit(Stage::layout, "Colouring " + draftName("the world"));
}

void Job::showPartial()
{
    if (m_layoutShown || m_finalized || m_planFailed)
        return;
    std::optional<LayoutPlan> plan = mergedPlan(m_state);
    if (!plan)
        return;
    std::vector<std::string> rows = m_state.draft.grid;
    const std::vector<std::string>& filler = m_draftGrid ? *m_draftGrid : m_state.sketch.grid;
    // Rows not sent yet are taken from the draft at the same index: with eight rows read, filling
    // starts at index 8. If the filler is shorter than the map, the last row is repeated.
    while (rows.size() < std::size_t(LayoutPlan::rows)) {
        const std::size_t i = rows.size();
        rows.push_back(i < filler.size() ? filler[i] : rows.back());
    }
    plan->grid = std::move(rows);
    m_state.source = "planner";
    m_spec = composeSpec(m_state, *plan, *m_services.random);
    render(true);
    if (!m_marks.correct)
        m_marks.correct = elapsed();
    emit(Stage::ground, draftName("The world"));
}

void Job::refreshDressed()
{
    if (!m_layoutShown || m_finalized || m_dressRefreshPending)
        return;
    m_dressRefreshPending = true;
    later(dressDelay, [](Job& build) {
        // The build may have been finalized during the delay, and composing again would replace
        // its final spec.
        if (build.m_finalized)
            return;
        std::optional<LayoutPlan> plan = mergedPlan(build.m_state);
        if (!plan)
            return;
        build.m_dressRefreshPending = false;
        build.m_spec = composeSpec(build.m_state, *plan, *build.m_services.random);
        build.render(true);
        if (!build.m_marks.dressed)
            build.m_marks.dressed = build.elapsed();
        build.emit(Stage::world, "Dressing " + build.draftName("the world"));
    });
}

}
