/*
 * Settles a build on its final world. The plan is either merged from what the streams have sent or
 * handed in by the caller; a merged one is first checked for things the prompt asks for but the
 * plan leaves out, and art is requested for its buildings, decor and props. The plan is then
 * composed into the build's spec, drawn and saved, and the wait for custom props begins. This
 * happens once per build.
 */
#include "core/HalfWorld/Placement/StyleBuilding.h"
#include "core/HalfWorld/WorldBuild/Composition.h"
#include "core/HalfWorld/WorldBuild/PlanMerge.h"
#include "core/HalfWorld/WorldBuild/WorldBuildJob.h"
#include "platform/base/Log.h"

#include <algorithm>
#include <array>

namespace dioravel::WorldBuild {

namespace {

constexpr std::array<std::string_view, 4> selfDrawnStyles { "medieval", "modern", "eastasian", "adobe" };
constexpr int addedSpread = 3;

}

void Job::finalize(std::optional<LayoutPlan> given)
{
    // The flag is set further down, after a plan has been found, so a call that finds nothing to
    // merge leaves the build open for a later one.
    if (m_finalized)
        return;
    const bool planned = !given;
    std::optional<LayoutPlan> taken = planned ? mergedPlan(m_state) : std::move(given);
    if (!taken)
        return;
    LayoutPlan plan = std::move(*taken);
    m_finalized = true;
    if (!m_marks.mapDone)
        m_marks.mapDone = elapsed();
    auto stage = [this](const std::string& name, const LayoutPlan& at) {
        if (onStage)
            onStage(name, at);
    };
    if (planned) {
        stage("merged", plan);
        if (std::optional<LayoutPlan> layout = m_state.draft.plan())
            stage("layout", *layout);
        plan = fidelity(std::move(plan));
        stage("fidelity", plan);
        // A style outside the four in selfDrawnStyles gets one building made for it, but only when
        // the plan brought none of its own.
        const bool ownStyle = plan.style && std::ranges::find(selfDrawnStyles, *plan.style) == selfDrawnStyles.end();
        if (ownStyle && (!plan.buildings || plan.buildings->empty()))
            plan.buildings = std::vector { styleBuilding(*plan.style, m_state.prompt) };
        for (const LayoutPlan::CustomProp& building : plan.buildings.value_or(std::vector<LayoutPlan::CustomProp> {}))
            request(building, m_spec.palette);
        for (const LayoutPlan::CustomProp& decor : plan.decor.value_or(std::vector<LayoutPlan::CustomProp> {}))
            request(decor, m_spec.palette);
    }
    if (!m_marks.correct)
        m_marks.correct = elapsed();
    m_spec = composeSpec(m_state, plan, *m_services.random);
    if (m_spec.plan)
        stage("repaired", *m_spec.plan);
    if (planned) {
        // These wait until the spec is composed so that they are asked for in its final palette.
        // Props added by fidelity were requested there, so their keys are already pending and they
        // are skipped.
        for (const LayoutPlan::CustomProp& prop : plan.customs) {
            if (!m_pendingCustoms.contains(storeKey(prop)))
                request(prop, m_spec.palette);
        }
    }
    // The render is queued before the frame, so the frame's caption is shown with the finished
    // picture and not with the one before it.
    render(true);
    m_marks.props = elapsed();
    saveSpec();
    emit(Stage::world, "Placing " + std::to_string(plan.props.size() + plan.customs.size()) + " things");
    checkCustoms();
    scheduleCut();
}

LayoutPlan Job::fidelity(LayoutPlan plan)
{
    const std::vector<std::string> missing = missingThings(m_state, plan);
    if (missing.empty())
        return plan;
    std::string words;
    for (const std::string& word : missing)
        words += (words.empty() ? "" : ", ") + word;
    note("fidelity: the plan never names " + words + "; generating");
    // The anchor is read before anything is added, so both additions are measured from the same
    // spot.
    const int anchorC = plan.customs.empty() ? 12 : plan.customs.front().c;
    const int anchorR = plan.customs.empty() ? 8 : plan.customs.front().r;
    // At most two missing things are added; further ones only appear in the note. With no customs
    // in the plan the first lands at column 15 and the second at column 9, both on row 8. The
    // clamp holds an anchor near the side to columns 1 through columns - 2.
    for (std::size_t i = 0; i < std::min(missing.size(), std::size_t(2)); ++i) {
        const int column = std::clamp(anchorC + (i == 0 ? addedSpread : -addedSpread), 1, LayoutPlan::columns - 2);
        LayoutPlan::CustomProp prop { missing[i], missing[i] + ", as it would appear in " + m_state.prompt, column, anchorR, "medium", 0 };
        plan.customs.push_back(prop);
        request(prop, m_spec.palette);
    }
    return plan;
}

// A world that cannot be written is still finished and shown; only the library lacks it, and
// the result says so.
void Job::saveSpec()
{
    if (!save)
        return;
    Result<void> saved = m_services.save(m_spec);
    if (saved) {
        m_saveError.reset();
        return;
    }
    m_saveError = "could not be saved: " + saved.error().message;
    Log::topic("build", m_spec.name + " (" + m_spec.id + ") " + *m_saveError);
}

}
