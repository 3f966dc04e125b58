#pragma once

#include "core/SideView/CursorSample.h"
#include "core/SideView/GroundProfile.h"
#include "core/SideView/MoodReaction.h"
#include "platform/base/Log.h"
#include "platform/stage/Geometry.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace dioravel {

class Avatar;
class RandomSource;

// The side-view avatar's mind: idle, wander, sit, alert and chase, driven by time, the cursor and
// the run's mood. It never moves the avatar; it writes the avatar's wishes (target speed, facing,
// pose, next surface, take-offs) for the physics to carry out.
class Behaviour {
public:
    enum class State { idle,
        wander,
        sit,
        alert,
        chase };

    // `ground` must be a copy of the avatar's profile: surfaces are compared by identity.
    Behaviour(GroundProfile ground, std::optional<Point> village, const MoodReaction& mood, RandomSource& random, Log::Sink log = {});

    // Once per frame with the frame's cursor sample; may start an alert.
    void observe(const CursorSample& sample, Avatar& avatar, double dt);
    // One fixed step, just before the avatar's physics step.
    void step(double dt, Avatar& avatar);
    // Enters a state; a sit that is not possible becomes idle.
    void begin(State state, Avatar& avatar);

    State state() const { return m_state; }

    // The machine's memory, readable for the scene's debug display and for tests.
    double timeLeft = 0;
    double wanderTarget = 0;
    const GroundSurface* wanderSurface = nullptr;
    double wanderTime = 0;
    double edgeWait = 0;
    int jumpsLeft = 0;
    double chaseTime = 0;
    double cooldown = 0;
    double cooldownLength = 30;
    double hoverTime = 0;
    double cursorX = 0;
    bool wanderEndsInSit = false;
    const GroundSurface* goalSurface = nullptr;
    double goalX = 0;
    int goalWandersLeft = 0;
    bool climbFirst = true;
    bool wanderRuns = false;
    bool villageWander = false;

private:
    // The avatar's speeds before its speed scale, and the highest wall it jumps up.
    static constexpr double walkSpeed = 80;
    static constexpr double runSpeed = 220;
    static constexpr double highestWallJump = 32;

    State pick(std::initializer_list<std::pair<State, double>> options);
    void stepChase(double dt, Avatar& avatar);
    void say(const std::string& line) const;
    int facingToCursor(const Avatar& avatar) const;

    // Wander planning.
    void stepWander(double dt, Avatar& avatar);
    void pickWanderTarget(Avatar& avatar, std::optional<int> direction);
    void tryJumpToTarget(Avatar& avatar, int direction);
    bool pickHighestWalkable(const Avatar& avatar);
    bool pickVillage(const Avatar& avatar, double chance);
    bool pickShelter(const Avatar& avatar);
    void pickRandomSurfaceTarget(const Avatar& avatar);
    void applyWanderScale(const Avatar& avatar, double scale);
    const GroundSurface* nextHop(const GroundSurface& goal, const GroundSurface& current, const Avatar& avatar) const;
    bool reachable(const GroundSurface& target, const GroundSurface& current, const Avatar& avatar) const;
    double heightNear(const GroundSurface& surface, const Avatar& avatar) const;
    std::string routeName(const Avatar& avatar) const;
    void logWander(const Avatar& avatar, std::string_view route) const;
    // The ground's first link from one surface toward another, worked out once for a pair: a
    // wander asks for it on every step.
    std::optional<SurfaceLink> routeLink(const GroundSurface* from, const GroundSurface* to);

    State m_state = State::idle;
    GroundProfile m_ground;
    std::optional<Point> m_village;
    MoodReaction m_mood;
    RandomSource& m_random;
    Log::Sink m_log;
    struct Route {
        const GroundSurface* from = nullptr;
        const GroundSurface* to = nullptr;
        std::optional<SurfaceLink> link;
    };
    std::optional<Route> m_route;
};

std::string_view name(Behaviour::State state);

}
