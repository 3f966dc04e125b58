/*
 * Moves the avatar over the screen in small timed steps, each placing pictures on the errand
 * layers and then sleeping on the main queue. `walk` lets the world's own avatar lead and copies
 * its pose to the layers; where that avatar ends too far from the goal, `bridge` hands over to
 * `straightWalk`, which goes in a plain line. `goHome` chooses between the two by whether there is
 * a walker, and `shrink` animates the ghost alone. The loops read the queue's clock, so a late
 * turn makes a longer step.
 */
#include "core/Errands/ErrandOverlays.h"
#include "core/Errands/ErrandRunner.h"
#include "core/World/ErrandWalker.h"
#include "platform/runloop/MainQueue.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace dioravel {

Point ErrandRunner::handPoint(Point feet, int side, double s) const
{
    // With the default body of 26 by 42, feet at (100, 200), side 1 and s = 2 this gives (100 + 14
    // * 2 + 32, 200 + 42) = (160, 242); the 32 points do not grow with the art.
    return { feet.x + side * ((body.width * 0.5 + 1) * s + 32), feet.y + body.height * 0.5 * s };
}

Task<Point> ErrandRunner::straightWalk(Point from, Point to, Gait gait, int facing,
    std::shared_ptr<ErrandOverlays> layers, int* lastFacing)
{
    const std::optional<AvatarActionClip>& carry = layers->carry();
    const bool carryClip = gait.carrying && carry;
    // In art pixels per second, turned into points by the art scale below. Carrying without a
    // carry clip keeps the running pace and frames.
    const double speed = carryClip ? 80 : 220;
    const double fps = carryClip ? carry->fps : layers->runFps();
    Point position = from;
    double phase = 0;
    const double began = m_queue.now();
    double last = began;
    while (true) {
        const double now = m_queue.now();
        // After a stall the avatar moves at most a tenth of a second's worth instead of leaping;
        // the time limit below still counts the whole stall.
        const double dt = std::min(now - last, maxStep);
        last = now;
        const double s = layers->artScale(position);
        const Point delta { to.x - position.x, to.y - position.y };
        const double dist = std::hypot(delta.x, delta.y);
        const double reach = speed * s * dt;
        // Landing exactly on `to` when the rest fits in one step prevents overshooting, lets the
        // loop end on an equality test, and keeps a zero distance out of the division.
        if (!(dist >= 0.5 && dist > reach)) {
            position = to;
        } else {
            position.x += delta.x / dist * reach;
            position.y += delta.y / dist * reach;
        }
        // A walk that arrives in this very step is not overdue, so it is not logged as one.
        const bool overdue = position != to && now - began >= straightWalkLimit;
        if (overdue) {
            m_log("errand: the walk over the Desktop took over " + logNumber(straightWalkLimit)
                + " s; putting the avatar where it was going");
            position = to;
        }
        // `delta` dates from before the move, so the last step still faces the way it went; a
        // nearly vertical walk keeps the side it was given.
        if (std::abs(delta.x) > 0.5)
            facing = delta.x > 0 ? 1 : -1;
        phase += dt * fps;
        const int frame = int(phase);
        if (carryClip)
            layers->placeCarrying(position, facing, frame);
        else
            layers->placeAvatar(position, facing, frame);
        if (gait.holding)
            layers->placeGhost(handPoint(position, facing, layers->artScale(position)));
        if (overdue || position == to)
            break;
        co_await sleep(step);
    }
    if (lastFacing)
        *lastFacing = facing;
    co_return position;
}

Task<Point> ErrandRunner::bridge(Point from, std::optional<Point> to, bool carrying,
    std::shared_ptr<ErrandOverlays> layers, bool holding)
{
    // The walk home has no target: wherever the walker stopped is the end.
    if (!to)
        co_return from;
    const double d = distance(from, *to);
    if (d <= nearEnough)
        co_return from;
    logStep(m_log, "errand: no path on screen reaches (" + logNumber(to->x) + ", " + logNumber(to->y) + "); running the last " + logNumber(d) + " pt straight");
    Task<Point> walking = straightWalk(from, *to, Gait { carrying, holding }, to->x >= from.x ? 1 : -1, layers);
    co_await walking;
    co_return *to;
}

Task<Point> ErrandRunner::walk(ErrandWalker& walker, std::optional<Point> to, std::optional<Point> from, bool carrying,
    bool run, std::shared_ptr<ErrandOverlays> layers, bool holding)
{
    if (from) {
        const Point feet = walker.errandFeet();
        // The layers' avatar may stand away from the world's own, as after a bridge. It first runs
        // straight to the target, which then completes the walk, or, going home, to the walker's
        // feet, from where the walker leads.
        if (distance(feet, *from) > nearEnough) {
            Point target = to.value_or(feet);
            Task<Point> catchUp
                = straightWalk(*from, target, Gait { carrying, holding }, target.x >= from->x ? 1 : -1, layers);
            co_await catchUp;
            if (to)
                co_return *to;
        }
    }
    // Shared with the callback, which may still be called after this walk has given up and its
    // frame is gone.
    auto arrived = std::make_shared<bool>(false);
    auto done = [arrived] { *arrived = true; };
    if (to)
        walker.errandWalk(*to, carrying, run, done);
    else
        walker.walkErrandHome(run, done);
    // Counted from here, so a catch-up run before it has its own limit.
    const double deadline = m_queue.now() + worldWalkLimit;
    while (true) {
        ErrandPose pose = walker.errandPose();
        if (pose.texture)
            layers->placeWorldPose(pose.feet, pose.flip ? -1 : 1, pose.texture, pose.cover);
        if (holding)
            layers->placeGhost(handPoint(pose.feet, pose.side, layers->artScale(pose.feet)));
        if (*arrived) {
            Task<Point> rest = bridge(pose.feet, to, carrying, layers, holding);
            co_return (co_await rest).value_or(pose.feet);
        }
        if (m_queue.now() >= deadline) {
            m_log("errand: the walk took over " + logNumber(worldWalkLimit) + " s; stopping where it is");
            // The feet are read again after this call, since the pose above was taken before it.
            walker.finishErrandWalk();
            Point feet = walker.errandFeet();
            Task<Point> rest = bridge(feet, to, carrying, layers, holding);
            co_return (co_await rest).value_or(feet);
        }
        co_await sleep(step);
    }
}

Task<> ErrandRunner::goHome(ErrandWalker* walker, Point from, Point to, int facing,
    std::shared_ptr<ErrandOverlays> layers)
{
    // The walker knows its own home, so `to` and `facing` serve only the straight walk. Passing
    // `from` brings back an avatar that a bridge left away from the walker.
    if (walker) {
        Task<Point> back = walk(*walker, std::nullopt, from, false, true, layers, false);
        co_await back;
        co_return;
    }
    Task<Point> back = straightWalk(from, to, Gait {}, facing, layers);
    co_await back;
}

Task<> ErrandRunner::shrink(Point from, Point into, std::shared_ptr<ErrandOverlays> layers)
{
    const double began = m_queue.now();
    while (true) {
        const double t = m_queue.now() - began;
        // The flight lasts a quarter of a second, eased at both ends: at 0.125 s u and e are both
        // 0.5, so the ghost is halfway with a scale of 0.6.
        const double u = std::clamp(4 * t, 0.0, 1.0);
        const double e = u * u * (3 - 2 * u);
        layers->placeGhost(Point { from.x + (into.x - from.x) * e, from.y + (into.y - from.y) * e });
        layers->setGhostScale(1 - 0.8 * e, 1 - e);
        if (4 * t >= 1) {
            // The ghost is hidden before its scale is reset, so it does not show at full size over
            // the folder, and the next ghost starts unshrunk.
            layers->placeGhost(std::nullopt);
            layers->setGhostScale(1, 1);
            co_return;
        }
        co_await sleep(step);
    }
}

}
