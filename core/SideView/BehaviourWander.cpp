/*
 * Plans a wander and carries it out step by step. pickWanderTarget settles the target x, the
 * surface to stand on, the jump budget and the closing state; stepWander then reads those fields
 * on each step, steers through targetVX and hands over to sit or idle. Surfaces joined by links
 * are walked to, and jumping is left for targets with no such route. A surface too high for one
 * jump becomes goalSurface, which outlives the single wander so that later wanders can climb to it
 * by way of nearer surfaces. Surfaces are compared by address, so the pointers must come from
 * m_ground.
 */
#include "core/SideView/ArtMath.h"
#include "core/SideView/Avatar.h"
#include "core/SideView/Behaviour.h"
#include "platform/runloop/RandomSource.h"

#include <algorithm>
#include <cmath>

// The wander state's planning: where to go and how to get there across surfaces.
namespace dioravel {

namespace {

using ArtMath::column;
using ArtMath::rounded;

constexpr double turnBackMin = 80;
constexpr double turnBackMax = 400;
constexpr double edgeWaitMin = 1;
constexpr double edgeWaitMax = 3;
constexpr double arrivalDistance = 3;
constexpr double longestWander = 20;
// Refilled by each pickWanderTarget and spent by wall jumps and target jumps alike.
constexpr int jumpsPerWander = 3;
constexpr int goalWanders = 5;
constexpr int reachGap = 60; // columns a jump may cross
constexpr double reachRise = 40; // pixels a jump may climb
constexpr double hopRiseMin = 8; // a surface less than this above needs no hop
constexpr double villageReach = 16;
constexpr int flatHalfWidth = 8;
constexpr int flatMaxRise = 2;
constexpr int flatRedraws = 5;
constexpr double endInSitOdds = 40; // against 60 for ending a wander in idle, before the mood's factor
constexpr double endInIdleOdds = 60;

// Columns between two spans; 0 when they overlap.
int gapBetween(const GroundSurface& a, const GroundSurface& b)
{
    // Touching spans give 1, not 0: a ending at column 10 and b starting at 11.
    if (a.lastX() < b.startX)
        return b.startX - a.lastX();
    if (b.lastX() < a.startX)
        return a.startX - b.lastX();
    return 0;
}

}

double Behaviour::heightNear(const GroundSurface& surface, const Avatar& avatar) const
{
    return surface.height(column(avatar.x));
}

// Judges the rise at the target's column nearest the avatar, not at the wander target. Only
// climbing is limited; a drop of any depth passes.
bool Behaviour::reachable(const GroundSurface& target, const GroundSurface& current, const Avatar& avatar) const
{
    return gapBetween(target, current) <= reachGap && heightNear(target, avatar) - avatar.y <= reachRise;
}

// Finds a stepping stone that one jump can reach: higher than the avatar, not away from the goal,
// and nearest in x. Returns null when no surface qualifies.
const GroundSurface* Behaviour::nextHop(const GroundSurface& goal, const GroundSurface& current, const Avatar& avatar) const
{
    bool goalRight = avatar.x <= goal.startX + goal.count() / 2;
    const GroundSurface* best = nullptr;
    double bestDistance = 0;
    for (const auto& r : m_ground.surfaces()) {
        if (&r == &current || &r == &goal)
            continue;
        int m = r.clampColumn(column(avatar.x));
        double toward = m - avatar.x;
        // m is a whole column, so a surface under the avatar can seem to lie slightly behind it:
        // column 10 against x 10.7 gives -0.7. The slack of one pixel keeps such surfaces.
        if (goalRight ? toward < -1 : toward > 1)
            continue;
        double rise = r.height(m) - avatar.y;
        int centre = r.startX + r.count() / 2;
        // The centre has to lie within the avatar's range because pickWanderTarget aims at the
        // centre of the hop.
        if (rise <= hopRiseMin || rise > reachRise || gapBetween(r, current) > reachGap || centre < avatar.minX || centre > avatar.maxX)
            continue;
        if (!best || std::abs(toward) < bestDistance) {
            best = &r;
            bestDistance = std::abs(toward);
        }
    }
    return best;
}

// Tries its sources in a fixed order: a turn back in the given direction, the first climb, a goal
// still pending, the village, a shelter, then a random spot. The end state must be drawn first,
// since pickRandomSurfaceTarget looks for flat ground only when the wander ends in sit.
void Behaviour::pickWanderTarget(Avatar& avatar, std::optional<int> direction)
{
    wanderTime = 0;
    jumpsLeft = jumpsPerWander;
    double sitWeight = endInSitOdds * m_mood.sitFactor;
    // With a sitFactor of 1 this is 40 against a draw from 0 to 100, so 40 %; a factor of 2 gives
    // 80 against 0 to 140, about 57 %.
    wanderEndsInSit = sitWeight > m_random.uniform(0, endInIdleOdds + sitWeight);
    wanderRuns = m_mood.runChance > m_random.uniform(0, 1);
    villageWander = false;

    if (direction) {
        double reach = m_mood.wanderScale * *direction * m_random.uniform(turnBackMin, turnBackMax);
        wanderTarget = std::clamp(avatar.x + reach, avatar.minX, avatar.maxX);
        // Without a target surface, being close to the target x on any surface counts as arrival.
        wanderSurface = nullptr;
        goalSurface = nullptr;
        logWander(avatar, "turn back from an edge");
        return;
    }
    if (climbFirst) {
        // Cleared before the attempt, so a failed climb, for instance while in the air, is not
        // tried again on the next wander.
        climbFirst = false;
        if (pickHighestWalkable(avatar)) {
            logWander(avatar, routeName(avatar) + " (first wander, highest walkable)");
            return;
        }
    }
    // Resumes the climb after a hop. The goal is given up once its wanders are spent or the avatar
    // stands on it; the other branch then clears it.
    if (goalSurface && goalWandersLeft > 0 && avatar.surface != goalSurface) {
        --goalWandersLeft;
        wanderSurface = goalSurface;
        wanderTarget = goalX;
    } else {
        bool visiting = pickVillage(avatar, m_mood.villageChance);
        goalSurface = nullptr;
        // A failed shelter search leaves its last draw in the target fields, which the random pick
        // overwrites. Only random targets are scaled; village and shelter keep their exact spot.
        if (!visiting && !(m_mood.seeksShelter && pickShelter(avatar))) {
            pickRandomSurfaceTarget(avatar);
            applyWanderScale(avatar, m_mood.wanderScale);
        }
    }

    const auto* current = avatar.surface;
    // A hop is needed only for a surface with no walking route that is also higher than hopRiseMin
    // and beyond a single jump.
    bool needsHop = current && wanderSurface && wanderSurface != current && !m_ground.firstLink(current, wanderSurface)
        && heightNear(*wanderSurface, avatar) - avatar.y > hopRiseMin && !reachable(*wanderSurface, *current, avatar);
    if (needsHop) {
        const auto* hop = nextHop(*wanderSurface, *current, avatar);
        if (!hop) {
            // Only the long-term goal is dropped. The wander keeps its target, so the avatar still
            // walks toward that x.
            goalSurface = nullptr;
            logWander(avatar, "unreachable");
            return;
        }
        // A second or third hop finds the goal already set and must not refill goalWandersLeft, or
        // the climb could go on without limit.
        if (!goalSurface) {
            goalSurface = wanderSurface;
            goalX = wanderTarget;
            goalWandersLeft = goalWanders;
        }
        wanderSurface = hop;
        wanderTarget = std::clamp(double(hop->startX + hop->count() / 2), avatar.minX, avatar.maxX);
        logWander(avatar, "jump (hop toward goal surface " + std::to_string(m_ground.index(goalSurface)) + ")");
        return;
    }
    logWander(avatar, routeName(avatar));
}

// Considers the current surface and those linked to it, within the avatar's range. On equal
// heights the first column found wins. Returns false, leaving the target as it was, in the air or
// when no column is in range.
bool Behaviour::pickHighestWalkable(const Avatar& avatar)
{
    if (!avatar.surface)
        return false;
    const GroundSurface* best = nullptr;
    int bestColumn = 0;
    int bestHeight = 0;
    int first = int(std::ceil(avatar.minX));
    int last = column(avatar.maxX);
    for (const auto& surface : m_ground.surfaces()) {
        if (&surface != avatar.surface && !m_ground.firstLink(avatar.surface, &surface))
            continue;
        for (int x = std::max(first, surface.startX); x <= std::min(surface.lastX(), last); ++x) {
            if (!best || surface.height(x) > bestHeight) {
                best = &surface;
                bestColumn = x;
                bestHeight = surface.height(x);
            }
        }
    }
    if (!best)
        return false;
    wanderSurface = best;
    wanderTarget = bestColumn + 0.5;
    goalSurface = nullptr;
    return true;
}

// Prefers a surface within villageReach of the village's height, and otherwise takes the highest
// one below it. The target fields change only on success.
bool Behaviour::pickVillage(const Avatar& avatar, double chance)
{
    if (!m_village || !(chance > 0) || !(m_random.uniform(0, 1) < chance))
        return false;
    int vx = column(m_village->x);
    int vy = rounded(m_village->y);
    auto spot = m_ground.surfaceAt(vx, vy, int(villageReach));
    if (!spot)
        spot = m_ground.surfaceBelow(vx, vy);
    if (!spot)
        return false;
    wanderSurface = spot->surface;
    wanderTarget = std::clamp(m_village->x, avatar.minX, avatar.maxX);
    villageWander = true;
    say("mood: happy, visiting the village at x=" + std::to_string(vx));
    return true;
}

// Draws random targets until one has something solid overhead, then forces the wander to end in
// sit.
bool Behaviour::pickShelter(const Avatar& avatar)
{
    for (int attempt = 0; attempt < m_mood.shelterTries; ++attempt) {
        pickRandomSurfaceTarget(avatar);
        int c = column(wanderTarget);
        if (!wanderSurface || !wanderSurface->covers(c) || m_mood.shelterReach < 2)
            continue;
        int h = wanderSurface->height(c);
        // A height of 10 means the top solid row is 9 and row 10 is the first free one. With a
        // shelterReach of 12, rows 12 to 22 are searched.
        for (int row = h + 2; row <= h + m_mood.shelterReach; ++row) {
            if (m_ground.isSolid(c, row)) {
                wanderEndsInSit = true;
                say("mood: sad, heading for shelter at x=" + std::to_string(c));
                return true;
            }
        }
    }
    return false;
}

// Draws a surface by weight, raised ones counting double, then a column within the part of it the
// avatar may enter.
void Behaviour::pickRandomSurfaceTarget(const Avatar& avatar)
{
    struct Candidate {
        const GroundSurface* surface;
        double lo;
        double hi;
        double weight;
    };
    std::vector<Candidate> candidates;
    double total = 0;
    for (const auto& surface : m_ground.surfaces()) {
        double lo = std::max(double(surface.startX), avatar.minX);
        double hi = std::min(double(surface.lastX()), avatar.maxX);
        if (hi <= lo)
            continue;
        candidates.push_back({ &surface, lo, hi, surface.isRaised ? 2.0 : 1.0 });
        total += candidates.back().weight;
    }
    if (candidates.empty()) {
        wanderTarget = avatar.x;
        wanderSurface = nullptr;
        return;
    }
    double r = m_random.uniform(0, total);
    for (const auto& candidate : candidates) {
        // Walks the weights until r falls inside one. With weights 1, 2, 1 and r = 2.5, the first
        // leaves 1.5, which is below 2, so the second is chosen.
        if (candidate.weight <= r) {
            r -= candidate.weight;
            continue;
        }
        wanderSurface = candidate.surface;
        wanderTarget = m_random.uniform(candidate.lo, candidate.hi);
        // Sitting wants level ground. When every redraw fails, the last draw is kept even though
        // it is uneven.
        for (int redraw = 0; wanderEndsInSit && redraw < flatRedraws; ++redraw) {
            if (candidate.surface->isFlat(column(wanderTarget), flatHalfWidth, flatMaxRise))
                break;
            wanderTarget = m_random.uniform(candidate.lo, candidate.hi);
        }
        return;
    }
    // Reached only if r was not used up by the weights, as when the draw equals the total or
    // rounding leaves a remainder.
    wanderSurface = candidates.back().surface;
    wanderTarget = candidates.back().hi;
}

// Shortens the way: from x 100 to 300 at scale 0.5, the target becomes 200. That point may no
// longer lie on the chosen surface, so the target surface becomes the current one if it covers the
// point, or none.
void Behaviour::applyWanderScale(const Avatar& avatar, double scale)
{
    if (scale >= 1)
        return;
    wanderTarget = std::clamp(avatar.x + scale * (wanderTarget - avatar.x), avatar.minX, avatar.maxX);
    wanderSurface = avatar.surface && avatar.surface->covers(column(wanderTarget)) ? avatar.surface : nullptr;
}

// The order of the checks matters: an edge wait or a crouch suspends everything else, a wall is
// handled before steering, and arrival is tested before a new speed is set.
void Behaviour::stepWander(double dt, Avatar& avatar)
{
    wanderTime += dt;
    if (edgeWait > 0) {
        avatar.targetVX = 0;
        edgeWait -= dt;
        if (edgeWait <= 0)
            pickWanderTarget(avatar, -avatar.facing);
        return;
    }
    if (avatar.crouchTimer > 0)
        return;
    if (avatar.surface && avatar.blocked != 0) {
        // Each wall jump uses up budget, so a wall that keeps blocking the avatar ends in a wait
        // and a turn back.
        if (avatar.respawnTimer <= 0 && avatar.wallHeight > 0 && avatar.wallHeight <= highestWallJump && jumpsLeft >= 1) {
            --jumpsLeft;
            avatar.takeOff(Avatar::jumpSpeed);
        } else {
            avatar.targetVX = 0;
            edgeWait = m_random.uniform(edgeWaitMin, edgeWaitMax);
        }
        return;
    }

    std::optional<SurfaceLink> link;
    bool onRoute = false;
    if (avatar.surface && wanderSurface) {
        link = routeLink(avatar.surface, wanderSurface);
        onRoute = link || avatar.surface == wanderSurface;
    }
    // Names the next surface of the route, not the final one, and is reset to null when there is
    // no link to follow.
    avatar.preferredSurface = link ? link->surface : nullptr;

    double d = wanderTarget - avatar.x;
    bool closeEnough = std::abs(d) < arrivalDistance;
    // While a walking route exists, the right x on the wrong surface is not arrival, as the target
    // may be directly above. With no route, x alone decides, so an unreachable target still ends
    // the wander.
    bool arrived = closeEnough && avatar.surface && (!wanderSurface || wanderSurface == avatar.surface || !onRoute);
    if (arrived || wanderTime > longestWander) {
        avatar.targetVX = 0;
        avatar.preferredSurface = nullptr;
        // The wander may also have ended by running out of time far from the village, hence the
        // check on closeness.
        if (villageWander && closeEnough && m_random.uniform(0, 1) < m_mood.villageJumpChance) {
            say("mood: jump at the village");
            if (avatar.surface && avatar.respawnTimer <= 0 && avatar.crouchTimer <= 0)
                avatar.takeOff(Avatar::jumpSpeed);
        }
        villageWander = false;
        begin(wanderEndsInSit ? State::sit : State::idle, avatar);
        return;
    }

    double speed = (wanderRuns && m_mood.canRun ? runSpeed : walkSpeed) * avatar.speedScale;
    if (link) {
        // Heads for the nearest column of the link: from column 30 with a link over 40 to 45, the
        // aim is 40.5. Once within those columns it is the avatar's own column centre, and the
        // dead zone of 0.25 stops it swinging back and forth.
        double aim = std::clamp(column(avatar.x), link->lo, link->hi) + 0.5;
        double toAim = aim - avatar.x;
        avatar.targetVX = std::abs(toAim) < 0.25 ? 0 : (toAim > 0 ? 1 : -1) * speed;
        return;
    }
    // Slows down near the target, over a longer distance when running. A walking avatar 12 pixels
    // away gets 12 / 24, half its speed.
    double easing = speed > walkSpeed * avatar.speedScale ? 48 : 24;
    avatar.targetVX = (d > 0 ? 1 : -1) * speed * std::min(std::abs(d) / easing, 1.0);
    if (!onRoute)
        tryJumpToTarget(avatar, d > 0 ? 1 : -1);
}

void Behaviour::tryJumpToTarget(Avatar& avatar, int direction)
{
    const auto* current = avatar.surface;
    if (jumpsLeft < 1 || !current || avatar.respawnTimer > 0 || avatar.crouchTimer > 0 || !wanderSurface || wanderSurface == current)
        return;
    int c = wanderSurface->clampColumn(column(avatar.x));
    double rise = wanderSurface->height(c) - avatar.y;
    double gap = std::abs(c - avatar.x);
    if (rise > reachRise || gap > reachGap)
        return;
    int edge = direction > 0 ? current->lastX() : current->startX;
    // Jumps either up, when a higher target is within 20 columns, or across, when the avatar is
    // within 6 pixels of the edge it is heading for. A lower target therefore waits for the edge.
    if ((gap <= 20 && rise > hopRiseMin) || std::abs(edge - avatar.x) <= 6) {
        --jumpsLeft;
        avatar.takeOff(Avatar::jumpSpeed);
    }
}

// Remembers the last pair asked for, including the answer that no link exists, so the search over
// the surfaces does not run on each step.
std::optional<SurfaceLink> Behaviour::routeLink(const GroundSurface* from, const GroundSurface* to)
{
    if (!m_route || m_route->from != from || m_route->to != to)
        m_route = Route { from, to, m_ground.firstLink(from, to) };
    return m_route->link;
}

// Text for the log only; steering does not depend on it.
std::string Behaviour::routeName(const Avatar& avatar) const
{
    if (!wanderSurface)
        return "walk (no surface)";
    if (!avatar.surface)
        return "unreachable (in the air)";
    if (avatar.surface == wanderSurface)
        return "walk (same surface)";
    if (auto link = m_ground.firstLink(avatar.surface, wanderSurface)) {
        return "walk link x=" + std::to_string(link->lo) + "-" + std::to_string(link->hi) + " onto surface "
            + std::to_string(m_ground.index(link->surface));
    }
    return reachable(*wanderSurface, *avatar.surface, avatar) ? "jump" : "unreachable";
}

void Behaviour::logWander(const Avatar& avatar, std::string_view route) const
{
    say("wander target surface=" + std::to_string(m_ground.index(wanderSurface)) + " x=" + std::to_string(rounded(wanderTarget))
        + " route=" + std::string(route) + " (from surface " + std::to_string(m_ground.index(avatar.surface)) + " x="
        + std::to_string(rounded(avatar.x)) + ")");
}

}
