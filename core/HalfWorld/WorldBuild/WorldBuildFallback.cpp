/*
 * Makes a world without the planner, and takes in the photo caption that the guesses depend on.
 * The caption or its time limit, whichever comes first, starts the on-device idea and the early
 * props. If planning fails, the fallback waits a while for that idea, then lays the world out by a
 * skeleton when one fits, or else by the keyword sketch.
 */
#include "core/HalfWorld/WorldBuild/BuildWords.h"
#include "core/HalfWorld/WorldBuild/Composition.h"
#include "core/HalfWorld/WorldBuild/WorldBuildJob.h"
#include "platform/runloop/MainQueue.h"

#include <algorithm>
#include <array>

namespace dioravel::WorldBuild {

namespace {

constexpr double ideaWait = 6.0;

// Compared with the whole name: "tree" is dropped, "oak tree" is kept.
constexpr std::array<std::string_view, 5> unkeptThings { "backpack", "bag", "gear", "pine tree", "tree" };

}

void Job::onDeviceAndEarly()
{
    // The idea keeps the build alive until it is back, with the prompt of this moment.
    m_services.idea(m_state.prompt, [self = shared_from_this()](WorldSpec spec) {
        // Stored before the fallback runs, which can then use it at once instead of waiting for
        // its next retry.
        self->m_state.onDevice = std::move(spec);
        if (self->m_planFailed)
            self->fallback();
    });
    startEarlyCustoms();
}

void Job::captionArrived(std::optional<std::string> caption, std::vector<std::string> things)
{
    // Shared with captionLimit: the first of the two wins, so the idea is asked for once and a
    // late caption cannot change the prompt under a running build.
    if (m_captionGuard)
        return;
    m_captionGuard = true;
    if (caption) {
        m_state.prompt = *caption;
        std::vector<std::string> kept;
        std::string all;
        for (const std::string& thing : things) {
            // The note lists all things seen, including those not kept for drawing.
            all += (all.empty() ? "" : ", ") + thing;
            if (!isLandscape(thing) && std::ranges::find(unkeptThings, thing) == unkeptThings.end())
                kept.push_back(thing);
        }
        m_state.photoThings = std::move(kept);
        note(stamped("caption: " + *caption + " | things: " + all));
        if (!m_finalized && m_stage != Stage::done)
            emit(m_stage, "Seeing \"" + *caption + "\"");
    }
    // Runs last because it reads the prompt and photo things set above. Without a caption it works
    // from the prompt as it was.
    onDeviceAndEarly();
}

void Job::captionLimit()
{
    if (m_captionGuard)
        return;
    m_captionGuard = true;
    onDeviceAndEarly();
}

void Job::fallback()
{
    // Retries and the idea's callback can both lead here; this check lets only the first to
    // finalize count.
    if (m_finalized)
        return;
    // Asks again at each retry step until the idea is there or the wait has run out, then goes on
    // without it.
    if (!m_state.onDevice && elapsed() < ideaWait) {
        later(retryStep, [](Job& build) { build.fallback(); });
        return;
    }
    // Drops whatever the failed planner had streamed, so its partial rows cannot mix with the
    // fallback's world.
    m_state.draft = PlanDraft();
    // A skeleton already chosen from the draft wins over one picked from the prompt; with neither,
    // the sketch is used.
    std::optional<Skeletons::Kind> kind = m_draftSkeleton ? m_draftSkeleton : Skeletons::pick(m_state.prompt);
    const bool onDevice = m_state.onDevice.has_value();
    // Without a planner's previews the world is shown in the steps it is made in: its bare
    // ground first, then (finalizing) its things on the same ground.
    m_spec = kind ? skeletonSpec(m_state, *kind, m_state.onDevice, *m_services.random) : composeSpec(m_state, m_state.sketch, *m_services.random);
    render(false);
    emit(Stage::ground, "Laying out " + m_spec.name);
    if (!kind) {
        m_state.source = onDevice ? "keywords + on-device palette" : "keywords";
        for (const LayoutPlan::CustomProp& prop : m_state.sketch.customs)
            request(prop, m_spec.palette);
        finalize(m_state.sketch);
        return;
    }
    m_state.source = onDevice ? "skeleton + on-device palette" : "skeleton";
    finalizeSkeleton();
}

void Job::finalizeSkeleton()
{
    if (m_finalized)
        return;
    // Must be set before checkCustoms, which does nothing until the world is finalized.
    m_finalized = true;
    if (!m_marks.mapDone)
        m_marks.mapDone = elapsed();
    render(true);
    m_marks.props = elapsed();
    saveSpec();
    emit(Stage::world, "Placing things");
    // May finish the build at once when no art is awaited; the cut scheduled next then finds the
    // done stage and returns.
    checkCustoms();
    scheduleCut();
}

void Job::scheduleCut()
{
    // The limit counts from the same clock as elapsed(), so time already spent shortens the wait;
    // a build past the limit still gets the least delay, not a negative one.
    later(std::max(customWait - elapsed(), leastDelay), [](Job& build) { build.customCut(); });
}

}
