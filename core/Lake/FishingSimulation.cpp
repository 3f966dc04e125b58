/*
 * Moves the fishing gear through time and draws it. simulate turns elapsed time into short
 * sub-steps, and each one poses the rod, moves the hook, shortens and bends the line, loads the
 * rod and advances the hooked or flung icon; one drawing follows per frame. posePhase and
 * reelInEmpty are built on simulate and change the shared gear state from its callback. rigLine
 * has to come first, since without a scene and a stage simulate returns at once and its callback
 * never runs.
 */
#include "core/Lake/Easing.h"
#include "core/Lake/FishingOverlays.h"
#include "core/Lake/FishingRunner.h"
#include "core/Lake/LakeScene.h"
#include "platform/runloop/MainQueue.h"

#include <algorithm>
#include <cmath>

namespace dioravel {

namespace {

constexpr double twoPi = 6.283185307179586;

}

// Moves the hook freely, pulls the new place back onto the line's circle, then takes the velocity
// from the distance really covered. Speed against the taut line is thereby lost, while speed along
// the circle remains.
void FishingRunner::Hooked::step(double dt, Point tip, double line)
{
    if (!(dt > 0))
        return;
    Point r = p - tip;
    double length = std::hypot(r.x, r.y);
    Point w { v.x, v.y - FishingRunner::gravity * gravity * dt };
    if (length > 1 && gravity < 1) {
        // Pushes straight away from the tip, at 500 points per second squared for gravity 0,
        // whatever the distance. Below one point there is no usable direction.
        double push = (1 - gravity) * 500 * dt / length;
        w = { w.x + r.x * push, w.y + r.y * push };
    }
    double damp = std::exp(-drag * dt);
    Point next { p.x + w.x * damp * dt, p.y + w.y * damp * dt };
    double reach = distance(tip, next);
    if (reach > line && reach > 0) {
        // With a line of 100 and a new place 125 from the tip, k is 0.8 and the hook lands exactly
        // 100 away.
        double k = line / reach;
        next = { tip.x + (next.x - tip.x) * k, tip.y + (next.y - tip.y) * k };
    }
    v = { (next.x - p.x) / dt, (next.y - p.y) / dt };
    p = next;
}

FishingRunner::Flight FishingRunner::Flight::toward(Point from, Point to, double time, double startAngle, double shrink)
{
    Flight flight;
    flight.start = from;
    // Solves the parabola for the start velocity; 900 is half of `gravity`, as in position(). For
    // 600 points level in 1 s it gives (600, 900), with the peak 225 points up at half time.
    // `time` must not be zero.
    flight.velocity = { (to.x - from.x) / time, 900 * time + (to.y - from.y) / time };
    flight.duration = time;
    flight.startAngle = startAngle;
    flight.turns = flight.velocity.x >= 0 ? -1 : 1;
    flight.shrink = shrink;
    return flight;
}

Point FishingRunner::Flight::position() const
{
    // Held at the duration, so a late step leaves the icon on its target.
    double tau = std::min(t, duration);
    return { start.x + velocity.x * tau, start.y + velocity.y * tau - 900 * tau * tau };
}

double FishingRunner::Flight::rotation() const
{
    double d = std::min(t / duration, 1.0);
    // The start angle fades out as the turn proceeds, so the icon lands upright after a full turn.
    return turns * twoPi * d + (1 - d) * startAngle;
}

double FishingRunner::Flight::scale() const { return std::max(1 - shrink * std::min(t / duration, 1.0), 0.01); }

Point FishingRunner::currentTip() const
{
    auto scene = m_scene.lock();
    if (!scene)
        return {};
    Point tip = scene->rodPoints(scene->pose).back();
    return { tip.x + scene->hostScreenFrame.x, tip.y + scene->hostScreenFrame.y };
}

void FishingRunner::rigLine(const std::shared_ptr<LakeScene>& scene, const std::shared_ptr<FishingOverlays>& stage)
{
    m_scene = scene;
    m_stage = stage;
    m_pose = scene->pose;
    Point tip = scene->rodPoints(m_pose).back();
    tip = { tip.x + scene->hostScreenFrame.x, tip.y + scene->hostScreenFrame.y };
    m_hook = { { tip.x, tip.y - 14 }, {}, 1, 1.5 };
    m_line = 14;
    m_pinned.reset();
    m_tension = 0;
    m_showHook = true;
    m_shortest = 0;
    m_onHook.reset();
    m_thrown.reset();
    // The hook hangs exactly one line length below the tip, so the first step has nothing to
    // correct.
    m_rope = Rope::straight(tip, m_hook.p, 25, 14, 0.35);
}

Task<> FishingRunner::simulate(double duration, std::function<void(double, double)> each)
{
    std::shared_ptr<LakeScene> scene = m_scene.lock();
    std::shared_ptr<FishingOverlays> stage = m_stage;
    if (!scene || !stage || !(duration > 0))
        co_return;
    double t = 0;
    double last = m_queue.now();
    while (true) {
        double now = m_queue.now();
        // After a stall the excess time is dropped: the motion slows down instead of leaping.
        double budget = std::min(now - last, maxFrameStep);
        last = now;
        while (budget > 0 && t < duration) {
            // A frame of 0.016 s becomes steps of about 0.0083 and 0.0077 s. The lower bound
            // avoids slivers of time but can carry `t` slightly past the duration.
            double h = std::max(std::min({ maxSubStep, budget, duration - t }), minSubStep);
            if (each)
                each(t + h, h);
            subStep(*scene, h);
            budget -= h;
            t += h;
        }
        drawFrame(*scene);
        co_await sleep(frameSleep);
        if (!(t < duration))
            break;
    }
}

void FishingRunner::subStep(LakeScene& scene, double h)
{
    scene.pose = m_pose;
    Point tip = scene.rodPoints(m_pose).back();
    tip = { tip.x + scene.hostScreenFrame.x, tip.y + scene.hostScreenFrame.y };
    if (m_pinned) {
        m_hook.p = *m_pinned;
        m_hook.v = {};
    } else {
        m_hook.step(h, tip, m_line);
    }
    double d = distance(m_hook.p, tip);
    // Takes in slack down to 3 points over the distance, but not below m_shortest, and never pays
    // out: 300 with the hook at 200 becomes 203.
    if (!m_pinned)
        m_line = std::min(m_line, std::max(m_shortest, d + 3));
    // A pinned hook may lie beyond the line, so the rope must reach at least that far.
    m_rope.length = std::max(m_line, d);
    m_rope.step(h, tip, m_hook.p);
    Point target { 0.1, -0.15 };
    if (d > 1 && d + 1.5 >= m_line)
        target = { m_tension * (m_hook.p.x - tip.x) / d, m_tension * (m_hook.p.y - tip.y) / d };
    // Closes 15% of the gap per sub-step; after ten, about a fifth is left.
    m_pose.load = { m_pose.load.x + (target.x - m_pose.load.x) * 0.15, m_pose.load.y + (target.y - m_pose.load.y) * 0.15 };
    if (m_onHook)
        m_onHook->step(h, m_hook.p);
    if (m_thrown)
        m_thrown->t += h;
}

std::optional<Point> FishingRunner::hangingGhost() const
{
    if (!m_onHook)
        return std::nullopt;
    return m_onHook->bob(m_hook.p);
}

void FishingRunner::drawFrame(LakeScene& scene)
{
    scene.pose = m_pose;
    if (m_line > 6)
        m_stage->drawLine(m_rope.nodes, m_showHook);
    else
        m_stage->hideLine();
    if (auto hanging = hangingGhost())
        m_stage->placeGhost(*hanging, m_onHook->angle, 1);
    else if (m_thrown)
        m_stage->placeGhost(m_thrown->position(), m_thrown->rotation(), m_thrown->scale());
}

Task<> FishingRunner::posePhase(double duration, double lean, double raise, double (*curve)(double),
    std::function<void(double, double)> step)
{
    const double l0 = m_pose.lean;
    const double r0 = m_pose.raise;
    // The references stay valid because this coroutine's frame lives until the phase has been
    // awaited.
    Task<> phase = simulate(duration, [&](double elapsed, double h) {
        double e = curve(std::min(elapsed / duration, 1.0));
        m_pose.lean = l0 + (lean - l0) * e;
        m_pose.raise = r0 + (raise - r0) * e;
        if (step)
            step(h, e);
    });
    co_await phase;
}

Task<> FishingRunner::reelInEmpty()
{
    // A pinned hook would stay where it is while the line shortens.
    m_pinned.reset();
    m_hook.gravity = 1;
    m_hook.drag = 1.5;
    Task<> reeling = posePhase(1.0, 0, 0.3, Easing::inOut, [this](double dt, double) {
        m_line = std::max(0.0, m_line - 1400 * dt);
        // The hook vanishes at 10 points, before drawFrame hides the line at 6.
        m_showHook = m_line > 10;
    });
    co_await reeling;
    if (m_stage)
        m_stage->clear();
}

Task<> FishingRunner::pause(double seconds) { co_await sleep(seconds); }

}
