/*
 * Runs a build from its first draft to the point where it can be finalized. Once the draft is
 * drawn, two identical layout requests and one dressing request go out together, and the first
 * layout lane to send a line is the one followed. Its lines feed the draft plan, which drives the
 * previews; the dressing lines feed a second draft. The build is finalized when both streams have
 * ended with a usable map, or at the deadline with the map alone. Without a map in time, it falls
 * back.
 */
#include "core/HalfWorld/WorldBuild/Composition.h"
#include "core/HalfWorld/WorldBuild/PlanMerge.h"
#include "core/HalfWorld/WorldBuild/ServiceFailure.h"
#include "core/HalfWorld/WorldBuild/WorldBuildJob.h"
#include "platform/runloop/MainQueue.h"

#include <algorithm>

#include <cstdio>

namespace dioravel::WorldBuild {

namespace {

constexpr double layoutShowTime = 3.2;
constexpr double mapSettle = 0.35;
constexpr int layoutTokens = 1600;
constexpr int dressingTokens = 900;

// The shortest decimal form, as "4.5" or "9.0" reads.
std::string seconds(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", value);
    std::string shown = text;
    // "%.15g" writes 9.0 as "9", so ".0" is added back; 4.5 already has its point and stays as it
    // is.
    if (shown.find_first_of(".e") == std::string::npos)
        shown += ".0";
    return shown;
}

}

std::string Job::requestText() const
{
    if (m_images.empty())
        return m_state.prompt;
    return m_state.userText.empty() ? "the place in the reference photos" : m_state.userText;
}

void Job::start()
{
    if (m_begun)
        return;
    m_begun = true;
    // startStreams is called from the draft's render callback, not from here, because the layout
    // request includes the grid taken from that draft.
    drawDraft();
}

// The rest of start, once the instant draft is drawn.
void Job::startStreams()
{
    m_marks.sketch = elapsed();
    m_marks.ground = elapsed();
    if (m_images.size() == 1)
        emit(Stage::sketch, "Looking at the photo");
    else if (m_images.size() > 1)
        emit(Stage::sketch, "Looking at " + std::to_string(m_images.size()) + " photos");
    else
        emit(Stage::sketch, "Imagining \"" + m_state.prompt + "\"");

    std::weak_ptr<Job> weak = weak_from_this();
    auto onArrive = [weak](const std::string& key) {
        if (auto build = weak.lock())
            build->customArrived(key);
    };
    auto onPartial = [weak](const std::string& key) {
        if (auto build = weak.lock())
            build->customPartial(key);
    };
    m_services.props->observe(onArrive, onPartial);

    if (!m_images.empty()) {
        // The caption's completion and its limit keep the build alive until they have run.
        auto self = shared_from_this();
        m_services.caption(m_images, m_state.userText, [self](std::optional<std::string> caption, std::vector<std::string> things) {
            self->captionArrived(std::move(caption), std::move(things));
        });
        m_services.queue->after(4.0, [self] { self->captionLimit(); });
    } else {
        onDeviceAndEarly();
    }

    const std::string text = requestText();
    const std::string layoutUser = LayoutPlanner::userMessage(text, m_draftGrid, !m_images.empty());
    // Both lanes send the same request, so one slow or failing answer need not hold up the build.
    // The callbacks hold the build weakly and carry their lane number for laneLine and laneEnd.
    for (int lane = 0; lane < 2; ++lane) {
        m_services.stream(
            LayoutPlanner::layoutModel(), layoutSystem, layoutUser, m_images, layoutTokens,
            [weak, lane](const std::string& line) {
                if (auto build = weak.lock())
                    build->laneLine(lane, line);
            },
            [weak, lane](std::optional<LayoutPlanner::Failure> failure) {
                if (auto build = weak.lock())
                    build->laneEnd(lane, std::move(failure));
            });
    }
    std::string dressUser = "Dress the map for: " + text;
    if (!m_images.empty())
        dressUser += photoNote;
    m_services.stream(
        LayoutPlanner::dressingModel(), dressingSystem, dressUser, m_images, dressingTokens,
        [weak](const std::string& line) {
            if (auto build = weak.lock())
                build->handleDress(line);
        },
        [weak](std::optional<LayoutPlanner::Failure> failure) {
            if (auto build = weak.lock())
                build->dressEnd(std::move(failure));
        });

    // The show time and the deadline count from the build's start, while planWait counts from now.
    // If the streams start at 1.0 s, the default checks fall at 3.2 s, 5.5 s and 9.0 s. leastDelay
    // covers a start so late that the time has already passed.
    later(std::max(layoutShowTime - elapsed(), leastDelay), [](Job& build) { build.showLayout(); });
    later(planWait, [](Job& build) { build.planWaitCheck(); });
    later(std::max(planDeadline - elapsed(), leastDelay), [](Job& build) { build.deadlineCheck(); });
}

void Job::laneLine(int lane, const std::string& line)
{
    // The first line from either lane decides the race for good; lines from the other lane are
    // dropped from then on.
    if (!m_layoutLane)
        m_layoutLane = lane;
    if (*m_layoutLane == lane)
        handle(line);
}

void Job::laneEnd(int lane, std::optional<LayoutPlanner::Failure> failure)
{
    // Before any line only lane 1's end counts: lane 0 failing leaves lane 1 to answer.
    const int acting = m_layoutLane ? *m_layoutLane : 1;
    if (lane == acting)
        planEnded(std::move(failure));
}

void Job::handle(const std::string& line)
{
    if (m_finalized || m_planFailed)
        return;
    note(stamped("> " + line));
    std::optional<PlanDraft::Event> event = m_state.draft.feed(line);
    if (!event)
        return;
    switch (event->kind) {
    case PlanDraft::Event::Kind::header:
        // The spec is composed again at each of these headers, still on the sketch's plan, but the
        // draft is redrawn only for the first COLORS.
        if (event->header == "BIOME" || event->header == "SNOW" || event->header == "COLORS") {
            m_spec = composeSpec(m_state, m_state.sketch, *m_services.random);
            if (event->header == "COLORS" && !m_retinted) {
                m_retinted = true;
                retintDraft();
            }
        }
        break;
    case PlanDraft::Event::Kind::row: {
        const int row = event->row;
        if (!m_marks.firstRow)
            m_marks.firstRow = elapsed();
        // Rows count from zero: row 7 is the eighth and brings up the partial map, and row 15 is
        // the sixteenth and completes it. A mapDone event may follow for the same map; the mark
        // set in mapDone makes the second call do nothing.
        if (row == 7)
            showPartial();
        emit(Stage::sketch, "Laying out " + draftName("the world") + " \u2014 row " + std::to_string(row + 1) + " of 16");
        if (row == 15)
            mapDone();
        break;
    }
    case PlanDraft::Event::Kind::mapDone:
        mapDone();
        break;
    case PlanDraft::Event::Kind::end:
        // This must be set first: showLayout skips its settling wait once the layout has ended,
        // and maybeFinalize requires it.
        m_layoutEnded = true;
        showLayout();
        maybeFinalize();
        break;
    case PlanDraft::Event::Kind::custom:
    case PlanDraft::Event::Kind::prop:
        break;
    }
}

void Job::planEnded(std::optional<LayoutPlanner::Failure> failure)
{
    if (failure)
        note("planner: " + failure->description);
    if (m_finalized)
        return;
    m_layoutEnded = true;
    // A stream that fails after sending its whole map still counts as a success. Only without a
    // usable map is the failure kept for the result and the fallback started.
    if (m_state.draft.mapDone && m_state.draft.plan()) {
        showLayout();
        maybeFinalize();
        return;
    }
    m_planFailed = true;
    m_serviceFailure = failure ? WorldBuild::serviceFailure(*failure) : "the world service's answer held no map";
    fallback();
}

void Job::handleDress(const std::string& line)
{
    if (m_finalized)
        return;
    note(stamped("D " + line));
    std::optional<PlanDraft::Event> event = m_state.dress.feed(line);
    if (!event)
        return;
    if (event->kind == PlanDraft::Event::Kind::header && event->header == "STYLE") {
        refreshDressed();
    } else if (event->kind == PlanDraft::Event::Kind::custom && event->custom) {
        LayoutPlan::CustomProp prop = *event->custom;
        // A prop without a count is adjusted before the request, so the art is asked for in its
        // adjusted form.
        if (!prop.count)
            prop = subjectSized(m_state, prop);
        request(prop, m_spec.palette);
        refreshDressed();
    } else if (event->kind == PlanDraft::Event::Kind::end) {
        m_dressEnded = true;
        maybeFinalize();
    }
}

void Job::dressEnd(std::optional<LayoutPlanner::Failure> failure)
{
    if (failure)
        note("dressing: " + failure->description);
    // A failed dressing stream counts as ended: the world is finalized with whatever dressing was
    // read before the failure.
    m_dressEnded = true;
    maybeFinalize();
}

void Job::mapDone()
{
    if (m_marks.mapDone || !m_state.draft.plan())
        return;
    m_marks.mapDone = elapsed();
    emit(Stage::sketch, "Placing things in " + draftName("the world"));
    later(mapSettle, [](Job& build) { build.showLayout(); });
}

void Job::showLayout()
{
    if (m_layoutShown || m_finalized || m_planFailed || !m_state.draft.mapDone)
        return;
    std::optional<LayoutPlan> plan = mergedPlan(m_state);
    if (!plan)
        return;
    // Before 3.2 s a map that has only just completed is given time to settle. With the map done
    // at 2.0 s, a look at 2.2 s is too early and is repeated at 2.45 s. After 3.2 s, or once the
    // layout has ended, it is shown without waiting.
    if (!m_layoutEnded && elapsed() < layoutShowTime) {
        const double completed = m_marks.mapDone.value_or(elapsed());
        if (completed > elapsed() - mapSettle) {
            later(retryStep, [](Job& build) { build.showLayout(); });
            return;
        }
    }
    m_layoutShown = true;
    m_state.source = "planner";
    m_spec = composeSpec(m_state, *plan, *m_services.random);
    render(true);
    if (!m_marks.correct)
        m_marks.correct = elapsed();
    // startStreams already set this mark for the draft. A draft at 0.3 s gives way to the layout's
    // time, while one at 0.7 s keeps its own.
    if (!m_marks.ground || *m_marks.ground < 0.5)
        m_marks.ground = elapsed();
    emit(Stage::world, draftName("The world"));
}

void Job::maybeFinalize()
{
    // Both streams call this as they end, so whichever ends last finalizes the build.
    if (!m_finalized && m_layoutEnded && m_dressEnded && m_state.draft.plan())
        finalize(std::nullopt);
}

void Job::planWaitCheck()
{
    // A single row is enough to pass this check; a stream that stalls after that is left to
    // deadlineCheck.
    if (!m_state.draft.grid.empty() || m_finalized)
        return;
    note("planner: no rows after " + seconds(planWait) + "s, using the keyword layout");
    // If the plan has already failed, the reason recorded then is kept rather than replaced by a
    // timeout.
    if (!m_planFailed)
        m_serviceFailure = "the world service sent no layout within " + seconds(planWait) + " s";
    m_planFailed = true;
    fallback();
}

void Job::deadlineCheck()
{
    if (m_finalized)
        return;
    // At the deadline a whole map is enough: finalize is called directly, without waiting for
    // either stream to end.
    if (m_state.draft.mapDone && m_state.draft.plan()) {
        note("planner: not finished at " + seconds(planDeadline) + "s, using its map and the dressing so far");
        finalize(std::nullopt);
        return;
    }
    note("planner: no map at " + seconds(planDeadline) + "s, using the draft layout");
    if (!m_planFailed)
        m_serviceFailure = "the world service sent no whole map within " + seconds(planDeadline) + " s";
    m_planFailed = true;
    fallback();
}

}
