/*
 * Walks the avatar when nobody steers it. steer() returns the displacement for one time step and
 * leaves applying it to the caller. While path holds waypoints it heads for the first one; once
 * path is empty it either rests and then calls planWander(), or plans a pending errand again. The
 * waypoints, the eased velocity, the rest time and the count of replans carry over from one step
 * to the next.
 */
#include "core/HalfWorld/Scene/HalfWorldScene.h"

#include "core/HalfWorld/Scene/PathPlanner.h"
#include "core/HalfWorld/Scene/WorldRect.h"
#include "platform/runloop/RandomSource.h"

#include <algorithm>
#include <cmath>

namespace dioravel {

namespace {

constexpr double minWanderCost = 5;
constexpr double maxWanderCost = 28;
constexpr double runChance = 0.2;
constexpr double velocityEase = 0.12;
constexpr int maxReplans = 4;

}

// Narrows the flooded tiles in turn by cost, distance from the map's edge, view and cover, then
// picks one at random. The edge and cover filters are dropped when they would leave nothing; the
// view filter is not. Without a goal other than the start tile, path stays as it was.
void HalfWorldScene::planWander()
{
    auto flood = PathPlanner::flood(m_grid, pos, walkBounds(errandGoal.has_value()));
    if (!flood)
        return;
    const int cols = map->cols;
    auto centreOf = [&](int index) { return m_grid.centre(index % cols, index / cols); };
    std::vector<int> candidates;
    for (int index : flood->reached) {
        double cost = flood->dist[std::size_t(index)];
        if (cost >= minWanderCost && cost <= maxWanderCost)
            candidates.push_back(index);
    }
    if (autopilot && followCamera) {
        // Keeps goals 40% of the view away from the scene's edges: with a view 800 wide, x must be
        // at least 320 from either side.
        double mx = std::max(0.4 * size.width, 0.0);
        double my = std::max(0.4 * size.height, 0.0);
        std::vector<int> central;
        for (int index : candidates) {
            Point c = centreOf(index);
            if (c.x >= mx && c.x <= sceneWidth() - mx && c.y >= my && c.y <= sceneHeight() - my)
                central.push_back(index);
        }
        if (!central.empty())
            candidates = std::move(central);
    }
    if (auto bounds = walkBounds(false)) {
        std::vector<int> inView;
        for (int index : candidates) {
            if (WorldRect::contains(*bounds, centreOf(index)))
                inView.push_back(index);
        }
        // With no suitable tile in view the cost range is given up, and any reached tile in view
        // will do.
        if (inView.empty()) {
            for (int index : flood->reached) {
                if (WorldRect::contains(*bounds, centreOf(index)))
                    inView.push_back(index);
            }
        }
        candidates = std::move(inView);
    }
    std::vector<int> open;
    for (int index : candidates) {
        if (!m_grid.isHidden(index % cols, index / cols))
            open.push_back(index);
    }
    if (!open.empty())
        candidates = std::move(open);

    // When no candidate is left the last settled tile serves, which in a Dijkstra flood is the
    // costliest one reached.
    int goal;
    if (!candidates.empty())
        goal = candidates[random().index(candidates.size())];
    else if (!flood->reached.empty())
        goal = flood->reached.back();
    else
        return;
    if (goal == flood->start)
        return;
    path = PathPlanner::stringPull(m_grid, pos, PathPlanner::chain(m_grid, *flood, goal));
    autoRun = random().uniform(0, 1) < runChance;
}

Point HalfWorldScene::steer(double dt)
{
    const double m = mapScale();
    // Waypoints at the avatar's own feet give no direction: they count as reached.
    while (path.size() > 1 && std::hypot(path[0].x - pos.x, path[0].y - pos.y) == 0)
        path.erase(path.begin());
    if (!path.empty()) {
        Point e = path[0] - pos;
        double d = std::hypot(e.x, e.y);
        // Passing within 2 units is enough for a waypoint on the way; the last one must be reached
        // to within 0.5.
        if (path.size() > 1 && d < 2) {
            path.erase(path.begin());
            e = path[0] - pos;
            d = std::hypot(e.x, e.y);
        }
        if (path.size() == 1 && d < 0.5) {
            path.clear();
            autoVel = {};
            restTime = random().uniform(2, 7);
            if (errandGoal)
                finishErrandWalk();
            return {};
        }
        bool last = path.size() == 1;
        double v = (autoRun ? HalfWorldSpeeds::autoRun : HalfWorldSpeeds::autoWalk) * m;
        // Slows down over the last 12 map-scaled units: at half that distance the speed is halved,
        // and it never falls below 15%, so the avatar does arrive.
        if (last && d < 12 * m)
            v *= std::max(d / (12 * m), 0.15);
        Point desired { e.x / d * v, e.y / d * v };
        // A step of 0.03 s closes a quarter of the gap to the desired velocity; one of 0.12 s or
        // more closes all of it.
        double blend = std::min(dt / velocityEase, 1.0);
        autoVel = { autoVel.x + (desired.x - autoVel.x) * blend, autoVel.y + (desired.y - autoVel.y) * blend };
        Point move { autoVel.x * dt, autoVel.y * dt };
        // Keeps the eased velocity from carrying the avatar past its goal.
        if (last && std::hypot(move.x, move.y) > d)
            move = e;
        return move;
    }
    autoVel = {};
    if (!errandGoal) {
        restTime -= dt;
        if (restTime <= 0) {
            planWander();
            // No goal was found, so the next attempt waits a second instead of flooding the map at
            // every step.
            if (path.empty())
                restTime = 1;
        }
        return {};
    }
    // The path ran out while the errand is still open. It is planned again up to four times, and
    // the walk ends early if a plan gives no path.
    if (errandReplans >= maxReplans) {
        finishErrandWalk();
        return {};
    }
    ++errandReplans;
    planErrand(*errandGoal);
    if (path.empty())
        finishErrandWalk();
    return {};
}

}
