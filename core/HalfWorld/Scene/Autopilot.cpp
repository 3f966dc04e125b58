/*
 * Produces the avatar's movement one frame at a time. While a path exists, steer follows its
 * waypoints with eased velocity; once it is empty, steer either counts down a rest and plans a
 * wander, or plans the errand under way again. Both planners flood the walk grid from the avatar's
 * feet, pick a goal tile and straighten the tile chain into waypoints. The caller applies the
 * returned move and reports the result through noteBlocked and noteProgress, which drop a path
 * that leads nowhere so that the next steer plans afresh.
 */
#include "core/HalfWorld/Scene/Autopilot.h"

#include "core/HalfWorld/MapGen/WorldMap.h"
#include "core/HalfWorld/Scene/AvatarControl.h"
#include "core/HalfWorld/Scene/PathPlanner.h"
#include "core/HalfWorld/Scene/SceneCamera.h"
#include "core/HalfWorld/Scene/WalkGrid.h"
#include "core/HalfWorld/Scene/WorldRect.h"
#include "platform/runloop/RandomSource.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace dioravel {

namespace {

// Wander goals must have a flood cost within these two limits, so a walk is neither a mere step
// nor a long march.
constexpr double minWanderCost = 5;
constexpr double maxWanderCost = 28;
constexpr double runChance = 0.2;
constexpr double velocityEase = 0.12;
constexpr int maxReplans = 4;
// Seconds of being blocked, then seconds of slow progress, before a path is dropped; the distance
// after them is the least a report must show to count as progress.
constexpr double blockedLimit = 0.3;
constexpr double stuckLimit = 0.8;
constexpr double stuckDistance = 0.2;

std::string written(Point p)
{
    return "(" + std::to_string(std::int64_t(std::round(p.x))) + ", " + std::to_string(std::int64_t(std::round(p.y))) + ")";
}

std::string tileText(int c, int r) { return "(" + std::to_string(c) + ", " + std::to_string(r) + ")"; }

}

// Only references are kept, so a changed camera, grid or view size takes effect at the next call.
Autopilot::Autopilot(AvatarControl& avatar, const SceneCamera& camera, const WalkGrid& grid, const WorldMap& map, const Size& view,
    RandomSource& random)
    : m_avatar(avatar)
    , m_camera(camera)
    , m_grid(grid)
    , m_map(map)
    , m_view(view)
    , m_random(random)
{
}

double Autopilot::worldWidth() const
{
    return double(m_map.tile) * m_map.cols;
}

double Autopilot::worldHeight() const
{
    return double(m_map.tile) * m_map.rows;
}

// Picks a random goal by narrowing the reachable tiles in steps: cost, distance from the map's
// edge, visible bounds, then tiles not hidden. On failure the path is left as it was, which steer
// sees as still empty.
void Autopilot::planWander()
{
    auto flood = PathPlanner::flood(m_grid, m_avatar.pos, walkBounds(errandGoal.has_value()));
    if (!flood)
        return;
    const int cols = m_map.cols;
    auto centreOf = [&](int index) { return m_grid.centre(index % cols, index / cols); };
    std::vector<int> candidates;
    for (int index : flood->reached) {
        double cost = flood->dist[std::size_t(index)];
        if (cost >= minWanderCost && cost <= maxWanderCost)
            candidates.push_back(index);
    }
    // With a following camera, goals keep 0.4 of the view away from the map's edges: a view 400
    // wide on a world 1000 wide allows x from 160 to 840. The bounds filter below does not apply
    // then, as walkBounds gives none while the camera follows.
    if (on && m_camera.follow) {
        double mx = std::max(0.4 * m_view.width, 0.0);
        double my = std::max(0.4 * m_view.height, 0.0);
        std::vector<int> central;
        for (int index : candidates) {
            Point c = centreOf(index);
            if (c.x >= mx && c.x <= worldWidth() - mx && c.y >= my && c.y <= worldHeight() - my)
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
        // When no tile of the wanted cost is in view, any reachable tile in view will do, however
        // near or far.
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
    // Hidden tiles are dropped only if others remain, so this step cannot empty the list.
    if (!open.empty())
        candidates = std::move(open);

    int goal;
    if (!candidates.empty())
        goal = candidates[m_random.index(candidates.size())];
    else if (!flood->reached.empty())
        goal = flood->reached.back();
    else
        return;
    // A walk to the tile the avatar already stands on is no walk; steer rests a second and tries
    // again.
    if (goal == flood->start)
        return;
    path = PathPlanner::stringPull(m_grid, m_avatar.pos, PathPlanner::chain(m_grid, *flood, goal));
    run = m_random.uniform(0, 1) < runChance;
}

// Returns a displacement for this frame, not a speed, and does not move the avatar itself. A frame
// that plans returns no move; the new path is first followed in the next call.
Point Autopilot::steer(double dt)
{
    const double m = m_grid.scale();
    // Waypoints at the avatar's own feet give no direction: they count as reached.
    while (path.size() > 1 && std::hypot(path[0].x - m_avatar.pos.x, path[0].y - m_avatar.pos.y) == 0)
        path.erase(path.begin());
    if (!path.empty()) {
        Point e = path[0] - m_avatar.pos;
        double d = std::hypot(e.x, e.y);
        // An inner waypoint counts as reached within 2 pixels, so the avatar rounds corners
        // without stopping; the offset and distance must then be taken again for the next one.
        if (path.size() > 1 && d < 2) {
            path.erase(path.begin());
            e = path[0] - m_avatar.pos;
            d = std::hypot(e.x, e.y);
        }
        if (path.size() == 1 && d < 0.5) {
            path.clear();
            velocity = {};
            // Set before the errand ends, because its done callback may start another walk, which
            // sets its own rest time.
            restTime = m_random.uniform(2, 7);
            if (errandGoal)
                finishErrandWalk();
            return {};
        }
        bool last = path.size() == 1;
        double v = (run ? HalfWorldSpeeds::autoRun : HalfWorldSpeeds::autoWalk) * m;
        // Slows down over the last stretch: at scale 1 and 6 pixels from the goal the speed is
        // halved, and the 0.15 floor keeps the avatar from creeping for ever.
        if (last && d < 12 * m)
            v *= std::max(d / (12 * m), 0.15);
        Point desired { e.x / d * v, e.y / d * v };
        // A frame of 0.03 s closes a quarter of the gap to the wanted velocity; one of 0.12 s or
        // more closes all of it.
        double blend = std::min(dt / velocityEase, 1.0);
        velocity = { velocity.x + (desired.x - velocity.x) * blend, velocity.y + (desired.y - velocity.y) * blend };
        Point move { velocity.x * dt, velocity.y * dt };
        // A step longer than what is left is cut to land exactly on the goal, so the avatar does
        // not swing back and forth across it.
        if (last && std::hypot(move.x, move.y) > d)
            move = e;
        return move;
    }
    velocity = {};
    if (!errandGoal) {
        restTime -= dt;
        if (restTime <= 0) {
            planWander();
            if (path.empty())
                restTime = 1;
        }
        return {};
    }
    // The first plan of an errand is counted here too, so an errand gets at most four plans before
    // it is ended where the avatar stands.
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

std::optional<Rect> Autopilot::walkBounds(bool errand) const
{
    if (!on || m_camera.follow)
        return std::nullopt;
    const double H = worldHeight();
    Rect view = m_camera.shownView(m_view);
    // The shown view counts y upward and the map counts it downward: in a world 480 high, a view
    // reaching up to 300 starts at map row 180.
    Rect world { view.minX(), H - view.maxY(), view.width, view.height };
    Size sprite = m_avatar.player->texture() ? m_avatar.player->texture()->size() : Size { 16, 24 };
    const double s = m_avatar.characterScale();
    const bool baked = m_grid.isBaked();
    const double m = baked ? 1 : m_map.tile / 8.0;
    const double bottomMargin = baked ? 1.5 : 3.0 * m_map.tile / 16;
    // An errand may go nearer to the edges than a wander, which keeps the whole sprite width and
    // height in view.
    const double side = errand ? m : m + 0.5 * sprite.width * s;
    const double topMargin = errand ? 0.6 * sprite.height * s : m + sprite.height * s;
    Rect bounds { world.x + side, world.y + topMargin, world.width - 2 * side, world.height - topMargin - bottomMargin };
    // Margins that eat up the whole view also give none, for instance a width of 30 with 16 on
    // each side; callers then work without bounds.
    if (!(bounds.width > 0) || !(bounds.height > 0))
        return std::nullopt;
    return bounds;
}

Autopilot::ErrandTarget Autopilot::errandTarget(Point p) const
{
    auto bounds = walkBounds(true);
    Point q = p;
    if (bounds) {
        q.x = std::min(std::max(q.x, bounds->minX()), bounds->maxX());
        q.y = std::min(std::max(q.y, bounds->minY()), bounds->maxY());
    }
    // Clamping to the map comes after the bounds, since the shown view may reach past the map; the
    // last pixel row and column are the limit.
    q.x = std::min(std::max(q.x, 0.0), double(m_map.cols * m_map.tile - 1));
    q.y = std::min(std::max(q.y, 0.0), double(m_map.rows * m_map.tile - 1));
    ErrandTarget target;
    target.clamped = std::hypot(q.x - p.x, q.y - p.y) > 0.5;
    auto cell = m_grid.cellAt(q);
    int c = cell ? cell->first : int(q.x / m_map.tile);
    int r = cell ? cell->second : int(q.y / m_map.tile);
    target.goal = q;
    target.column = c;
    target.row = r;
    bool walkable = m_grid.isWalkable(c, r);
    if (walkable && !m_grid.isHidden(c, r))
        return target;

    std::string reason = walkable ? "hidden behind something" : "not walkable (building, water, wall)";
    std::optional<std::pair<int, int>> best;
    double bestDistance = std::numeric_limits<double>::infinity();
    // Searches the whole grid for the open tile whose centre is nearest to the clamped point. On
    // equal distances the first in row order wins.
    for (std::size_t row = 0; row < m_grid.walkable.size(); ++row) {
        for (std::size_t col = 0; col < m_grid.walkable[row].size(); ++col) {
            int cc = int(col);
            int rr = int(row);
            if (!m_grid.isWalkable(cc, rr) || m_grid.isHidden(cc, rr))
                continue;
            Point middle = m_grid.centre(cc, rr);
            if (bounds && !WorldRect::contains(*bounds, middle))
                continue;
            double d = std::hypot(middle.x - q.x, middle.y - q.y);
            if (d < bestDistance) {
                bestDistance = d;
                best = std::pair { cc, rr };
            }
        }
    }
    // The goal stays at the clamped point here, so a target with this note may lie on a tile that
    // cannot be walked.
    if (!best) {
        target.note = reason + "; no open tile in view";
        return target;
    }
    target.goal = m_grid.centre(best->first, best->second);
    target.column = best->first;
    target.row = best->second;
    target.note = "tile " + tileText(c, r) + " is " + reason + "; using " + tileText(best->first, best->second)
        + " beside it";
    return target;
}

// Walks to the reachable tile that scores best against the goal, so an unreachable goal still
// brings the avatar near it. If nothing can be reached the path stays empty and steer ends the
// errand.
void Autopilot::planErrand(Point goal)
{
    auto flood = PathPlanner::flood(m_grid, m_avatar.pos, walkBounds(errandGoal.has_value()));
    if (!flood)
        return;
    const int cols = m_map.cols;
    const int tile = m_map.tile;
    auto bounds = walkBounds(true);
    std::vector<int> candidates;
    if (bounds) {
        for (int index : flood->reached) {
            if (WorldRect::contains(*bounds, m_grid.centre(index % cols, index / cols)))
                candidates.push_back(index);
        }
    }
    if (candidates.empty())
        candidates = flood->reached;
    if (candidates.empty())
        return;
    auto score = [&](int index) {
        int c = index % cols;
        int r = index / cols;
        Point middle = m_grid.centre(c, r);
        // Being hidden costs as much as three tiles of distance: with tile 16, a hidden tile 10
        // pixels from the goal scores 58 and loses to an open one 40 pixels away.
        return (m_grid.isHidden(c, r) ? 3.0 * tile : 0.0) + std::hypot(middle.x - goal.x, middle.y - goal.y);
    };
    int best = candidates.front();
    double bestScore = score(best);
    for (int index : candidates) {
        double s = score(index);
        // Equal scores are settled by the shorter walk.
        if (s < bestScore || (s == bestScore && flood->dist[std::size_t(index)] < flood->dist[std::size_t(best)])) {
            best = index;
            bestScore = s;
        }
    }
    std::vector<Point> waypoints = PathPlanner::chain(m_grid, *flood, best);
    const int c = best % cols;
    const int r = best / cols;
    const double k = m_grid.scale();
    const Size inset = m_grid.isBaked() ? Size { 3.5, 2.5 } : Size { 7 * k, 5 * k };
    // The last waypoint is the goal itself, kept inside the chosen tile: with tile 16, column 2
    // and an inset of 3.5, x stays within 35.5 to 44.5.
    Point last { std::min((c + 1) * tile - inset.width, std::max(goal.x, c * tile + inset.width)),
        std::min((r + 1) * tile - inset.height, std::max(goal.y, r * tile + inset.height)) };
    if (!m_grid.free(last, m_avatar.level))
        last = m_grid.centre(c, r);
    waypoints.push_back(last);
    path = PathPlanner::stringPull(m_grid, m_avatar.pos, waypoints);
    run = errandRun;
}

void Autopilot::finishErrandWalk()
{
    errandGoal.reset();
    m_avatar.carrying = false;
    path.clear();
    velocity = {};
    // The callback is taken out and all errand state cleared before it runs, so it runs once and
    // may start the next walk itself.
    auto done = std::exchange(errandDone, nullptr);
    if (done)
        done();
}

void Autopilot::noteBlocked(bool moved, double dt)
{
    if (moved) {
        blockedTime = 0;
        return;
    }
    blockedTime += dt;
    if (blockedTime > blockedLimit) {
        path.clear();
        // No rest, so the next steer plans at once. The time only adds up over frames in a row, as
        // a single move resets it.
        restTime = 0;
        blockedTime = 0;
        velocity = {};
    }
}

// Catches what noteBlocked misses: an avatar that does move, but hardly gets anywhere, as when it
// rubs along a wall. The rest set here delays only a wander; an errand plans again in the next
// steer.
void Autopilot::noteProgress(double distance, double dt)
{
    if (!(distance < stuckDistance)) {
        stuckTime = 0;
        return;
    }
    stuckTime += dt;
    if (stuckTime > stuckLimit) {
        path.clear();
        restTime = 0.4;
        stuckTime = 0;
    }
}

void Autopilot::walkErrand(Point goal, bool carrying, bool run, std::function<void()> done)
{
    // Ends an earlier errand first, so its callback runs before the new goal and callback are
    // stored.
    finishErrandWalk();
    errandGoal = goal;
    m_avatar.carrying = carrying;
    errandRun = run;
    errandReplans = 0;
    errandDone = std::move(done);
    // With the path empty, the next steer makes the first plan.
    path.clear();
    restTime = 0;
}

std::string Autopilot::errandWalkLine(Point screen, Point mapPoint, const ErrandTarget& target, Point goalScreen)
{
    return "[havrelle] errand: screen " + written(screen) + " map " + written(mapPoint) + " tile "
        + tileText(target.column, target.row) + " goal map " + written(target.goal) + " screen " + written(goalScreen)
        + (target.clamped ? " clamped into the frame" : "");
}

}
