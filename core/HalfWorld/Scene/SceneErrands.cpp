#include "core/HalfWorld/Scene/HalfWorldScene.h"

#include "core/HalfWorld/Scene/PathPlanner.h"
#include "core/HalfWorld/Scene/WorldRect.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace dioravel {

namespace {

std::string written(Point p)
{
    return "(" + std::to_string(std::int64_t(std::round(p.x))) + ", " + std::to_string(std::int64_t(std::round(p.y))) + ")";
}

std::string tileText(int c, int r) { return "(" + std::to_string(c) + ", " + std::to_string(r) + ")"; }

}

HalfWorldScene::ErrandTarget HalfWorldScene::errandTarget(Point p) const
{
    auto bounds = walkBounds(true);
    Point q = p;
    if (bounds) {
        q.x = std::min(std::max(q.x, bounds->minX()), bounds->maxX());
        q.y = std::min(std::max(q.y, bounds->minY()), bounds->maxY());
    }
    q.x = std::min(std::max(q.x, 0.0), double(map->cols * map->tile - 1));
    q.y = std::min(std::max(q.y, 0.0), double(map->rows * map->tile - 1));
    ErrandTarget target;
    target.clamped = std::hypot(q.x - p.x, q.y - p.y) > 0.5;
    auto cell = m_grid.cellAt(q);
    int c = cell ? cell->first : int(q.x / map->tile);
    int r = cell ? cell->second : int(q.y / map->tile);
    target.goal = q;
    target.column = c;
    target.row = r;
    bool walkable = m_grid.isWalkable(c, r);
    if (walkable && !m_grid.isHidden(c, r))
        return target;

    std::string reason = walkable ? "hidden behind something" : "not walkable (building, water, wall)";
    std::optional<std::pair<int, int>> best;
    double bestDistance = std::numeric_limits<double>::infinity();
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

void HalfWorldScene::planErrand(Point goal)
{
    auto flood = PathPlanner::flood(m_grid, pos, walkBounds(errandGoal.has_value()));
    if (!flood)
        return;
    const int cols = map->cols;
    const int tile = map->tile;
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
        return (m_grid.isHidden(c, r) ? 3.0 * tile : 0.0) + std::hypot(middle.x - goal.x, middle.y - goal.y);
    };
    int best = candidates.front();
    double bestScore = score(best);
    for (int index : candidates) {
        double s = score(index);
        if (s < bestScore || (s == bestScore && flood->dist[std::size_t(index)] < flood->dist[std::size_t(best)])) {
            best = index;
            bestScore = s;
        }
    }
    std::vector<Point> waypoints = PathPlanner::chain(m_grid, *flood, best);
    const int c = best % cols;
    const int r = best / cols;
    const double k = mapScale();
    const Size inset = m_grid.isBaked() ? Size { 3.5, 2.5 } : Size { 7 * k, 5 * k };
    Point last { std::min((c + 1) * tile - inset.width, std::max(goal.x, c * tile + inset.width)),
        std::min((r + 1) * tile - inset.height, std::max(goal.y, r * tile + inset.height)) };
    if (!m_grid.free(last, level))
        last = m_grid.centre(c, r);
    waypoints.push_back(last);
    path = PathPlanner::stringPull(m_grid, pos, waypoints);
    autoRun = errandRun;
}

void HalfWorldScene::finishErrandWalk()
{
    errandGoal.reset();
    errandCarrying = false;
    path.clear();
    autoVel = {};
    auto done = std::exchange(errandDone, nullptr);
    if (done)
        done();
}

void HalfWorldScene::walkErrandHome(bool run, std::function<void()> done)
{
    Point target = errandHome.value_or(pos);
    finishErrandWalk();
    errandGoal = target;
    errandCarrying = false;
    errandRun = run;
    errandReplans = 0;
    errandDone = std::move(done);
    path.clear();
    restTime = 0;
}

void HalfWorldScene::faceErrandSide(int side)
{
    facing = side < 0 ? Facing::left : Facing::right;
    lastSide = facing;
    turnLeft = 0;
    turnShow.reset();
    turnTo.reset();
    turnAnimated = false;
    updatePose(false, false);
}

void HalfWorldScene::setErrand(bool on)
{
    if (on) {
        errandHome = pos;
        m_errandActive = true;
        player->alpha = 0;
        playerShadow->isHidden = true;
        return;
    }
    errandDone = nullptr;
    finishErrandWalk();
    errandHome.reset();
    m_errandActive = false;
    player->alpha = 1;
    playerShadow->isHidden = false;
    path.clear();
    restTime = 1;
}

void HalfWorldScene::syncHostScreen()
{
    if (!currentScreen)
        return;
    if (auto screen = currentScreen()) {
        hostScreenFrame = screen->frame;
        hostVisibleFrame = screen->visibleFrame;
    }
}

Point HalfWorldScene::screenToMap(Point p)
{
    syncHostScreen();
    Point c = cam->position;
    return { c.x + (p.x - hostScreenFrame.midX()) / pointsPerPixel,
        sceneHeight() - (c.y + (p.y - hostScreenFrame.midY()) / pointsPerPixel) };
}

Point HalfWorldScene::mapToScreen(Point m)
{
    syncHostScreen();
    Point c = cam->position;
    return { hostScreenFrame.midX() + pointsPerPixel * (m.x - c.x),
        hostScreenFrame.midY() + pointsPerPixel * ((sceneHeight() - m.y) - c.y) };
}

Point HalfWorldScene::avatarScreenPoint() const
{
    Point c = cam->position;
    Point m { player->position.x, sceneHeight() - player->position.y };
    return { hostScreenFrame.midX() + pointsPerPixel * (m.x - c.x),
        hostScreenFrame.midY() + pointsPerPixel * ((sceneHeight() - m.y) - c.y) };
}

void HalfWorldScene::beginErrand()
{
    setErrand(true);
    if (updatePause)
        updatePause();
}

void HalfWorldScene::endErrand()
{
    setErrand(false);
    if (updatePause)
        updatePause();
}

ErrandSnapshot HalfWorldScene::snapshot(const Rect&) const
{
    return { nullptr, backgroundColor };
}

std::string HalfWorldScene::errandWalkLine(Point screen, Point mapPoint, const ErrandTarget& target, Point goalScreen)
{
    return "[havrelle] errand: screen " + written(screen) + " map " + written(mapPoint) + " tile "
        + tileText(target.column, target.row) + " goal map " + written(target.goal) + " screen " + written(goalScreen)
        + (target.clamped ? " clamped into the frame" : "");
}

void HalfWorldScene::errandWalk(Point screenPoint, bool carrying, bool run, std::function<void()> done)
{
    Point mapPoint = screenToMap(screenPoint);
    ErrandTarget target = errandTarget(mapPoint);
    Point goalScreen = mapToScreen(target.goal);
    Log::line(errandWalkLine(screenPoint, mapPoint, target, goalScreen));
    if (target.note)
        Log::line("[havrelle] errand: " + *target.note);
    finishErrandWalk();
    errandGoal = target.goal;
    errandCarrying = carrying;
    errandRun = run;
    errandReplans = 0;
    errandDone = std::move(done);
    path.clear();
    restTime = 0;
}

ErrandPose HalfWorldScene::errandPose() const
{
    return { avatarScreenPoint(), player->texture, player->xScale < 0, lastSide == Facing::left ? -1 : 1 };
}

}
