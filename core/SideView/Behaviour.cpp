/*
 * Runs the avatar's state machine by writing wishes into the Avatar. observe keeps the cursor
 * memory and the cooldown, and can break into a calm state with an alert; step advances the
 * current state and picks the next when its time is up. Both change state through begin, which
 * resets the wishes of the state being left and sets up the new one. An alert leads to a chase,
 * and a finished chase leads to idle with a cooldown that blocks the next alert.
 */
#include "core/SideView/Behaviour.h"

#include "core/SideView/ArtMath.h"
#include "core/SideView/Avatar.h"
#include "platform/runloop/RandomSource.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace dioravel {

namespace {

using ArtMath::column;
using ArtMath::rounded;

constexpr double idleMin = 3;
constexpr double idleMax = 8;
constexpr double sitMin = 8;
constexpr double sitMax = 30;
constexpr double alertTime = 0.5;
constexpr double nearCursor = 300; // horizontal reach at which the avatar watches the cursor
constexpr double hoverReach = 160;
constexpr double hoverTimeToAlert = 0.5;
constexpr double alertReach = 500;
constexpr double dashSpeed = 600; // a cursor moving faster than this alerts at once
constexpr double chaseStop = 48;
constexpr double chaseFullSpeedAt = 120;
constexpr double chaseLength = 8;
constexpr double maxCooldown = 180;
constexpr int sitHalfWidth = 8;
constexpr int sitMaxRise = 2;

}

std::string_view name(Behaviour::State state)
{
    // Indexed by the enum's value, so the order must match State, and a new state needs a name
    // here.
    constexpr std::array<std::string_view, 5> names { "idle", "wander", "sit", "alert", "chase" };
    return names[std::size_t(state)];
}

Behaviour::Behaviour(GroundProfile ground, std::optional<Point> village, const MoodReaction& mood, RandomSource& random, Log::Sink log)
    : m_ground(std::move(ground))
    , m_village(village)
    , m_mood(mood)
    , m_random(random)
    , m_log(std::move(log))
{
    // The machine starts in idle without going through begin, so the first idle time is drawn
    // here; left at 0, idle would end on the first step.
    timeLeft = m_random.uniform(idleMin, idleMax);
}

void Behaviour::observe(const CursorSample& sample, Avatar& avatar, double dt)
{
    // Placed before the return below so that the cooldown also runs while the cursor is outside.
    if (m_state != State::chase)
        cooldown = std::max(0.0, cooldown - dt);
    if (!sample.inside) {
        // Hovering must start over, but cursorX keeps its last value, so a running chase heads for
        // where the cursor was last seen.
        hoverTime = 0;
        avatar.cursorNear = false;
        return;
    }
    cursorX = sample.x;
    double dx = sample.x - avatar.x;
    // Measured from the middle of the body rather than from the feet.
    double dy = sample.y - (avatar.y + avatar.avatarSet().bodyHeight / 2);
    avatar.cursorNear = std::abs(dx) <= nearCursor;
    bool hovers = false;
    if (std::hypot(dx, dy) <= hoverReach) {
        hoverTime += dt;
        hovers = hoverTime >= hoverTimeToAlert;
    } else {
        hoverTime = 0;
    }
    bool calm = m_state != State::alert && m_state != State::chase;
    // Either trigger needs a low cursor within reach and a finished cooldown. At 300 away a speed
    // of 700 alerts at once; a slow cursor has to stay within 160 for half a second.
    if (calm && std::abs(dx) <= alertReach && cooldown <= 0 && sample.low && (sample.speed > dashSpeed || hovers))
        begin(State::alert, avatar);
}

void Behaviour::step(double dt, Avatar& avatar)
{
    // Timers and states stand still during a respawn, so no idle or chase time is used up.
    if (avatar.respawnTimer > 0)
        return;
    switch (m_state) {
    case State::idle:
        avatar.targetVX = 0;
        avatar.desiredFacing = avatar.cursorNear ? std::optional(facingToCursor(avatar)) : std::nullopt;
        timeLeft -= dt;
        if (timeLeft > 0)
            return;
        // While climbFirst is set, idle leads to a wander without a draw. Otherwise, with both
        // mood factors at 1, the odds are 50, 30 and 20 in 100; a wander factor of 0.5 makes a
        // wander 25 in 75.
        if (climbFirst)
            begin(State::wander, avatar);
        else
            begin(pick({ { State::wander, 50 * m_mood.wanderFactor }, { State::sit, 30 * m_mood.sitFactor }, { State::idle, 20 } }), avatar);
        return;
    case State::wander:
        stepWander(dt, avatar);
        return;
    case State::sit:
        avatar.targetVX = 0;
        timeLeft -= dt;
        if (timeLeft <= 0)
            begin(State::idle, avatar);
        return;
    case State::alert:
        avatar.targetVX = 0;
        avatar.desiredFacing = facingToCursor(avatar);
        timeLeft -= dt;
        if (timeLeft <= 0)
            begin(State::chase, avatar);
        return;
    case State::chase:
        stepChase(dt, avatar);
        return;
    }
}

void Behaviour::stepChase(double dt, Avatar& avatar)
{
    chaseTime += dt;
    double d = cursorX - avatar.x;
    avatar.desiredFacing = d >= 0 ? 1 : -1;
    double speed = avatar.speedScale * (m_mood.canRun ? runSpeed : walkSpeed);
    // With a speed of 220, a distance of 60 gives 110, and 120 or more gives the full 220. At 48
    // or less the avatar stands, so it does not jitter around the cursor.
    avatar.targetVX = std::abs(d) <= chaseStop ? 0 : (d > 0 ? 1 : -1) * speed * std::min(std::abs(d) / chaseFullSpeedAt, 1.0);
    bool canJump = avatar.surface && avatar.respawnTimer <= 0 && avatar.crouchTimer <= 0;
    // Jumps only when blocked by a wall of at most highestWallJump; a higher one stops the chase
    // there until its time runs out.
    if (canJump && avatar.blocked != 0 && avatar.wallHeight > 0 && avatar.wallHeight <= highestWallJump)
        avatar.takeOff(Avatar::jumpSpeed);
    if (chaseTime < chaseLength)
        return;
    // The current length is used before it is doubled, so successive chases are followed by 30,
    // 60, 120 and then 180 seconds.
    cooldown = cooldownLength;
    cooldownLength = std::min(maxCooldown, 2 * cooldownLength);
    begin(State::idle, avatar);
}

void Behaviour::begin(State state, Avatar& avatar)
{
    // Settled before m_state is written, so the log line and the switch below see idle when a sit
    // is refused. Without a surface, as in the air, a sit is refused too.
    if (state == State::sit) {
        const auto* surface = avatar.surface;
        bool possible = surface && (surface->isRaised || m_mood.sitsOnGround)
            && surface->isFlat(column(avatar.x), sitHalfWidth, sitMaxRise);
        if (!possible) {
            say("sit refused at x=" + std::to_string(rounded(avatar.x)) + ": not flat or too cold, idling instead");
            state = State::idle;
        }
    }
    m_state = state;
    say("state " + std::string(name(state)) + " x=" + std::to_string(rounded(avatar.x)) + " surface="
        + std::to_string(m_ground.index(avatar.surface)));
    // Clears what the old state wished for, such as the sit pose, before the new state sets its
    // own. The target speed is not reset here; idle, sit and alert set it to 0 in step.
    avatar.desiredFacing.reset();
    avatar.pose = AvatarPose::normal;
    avatar.preferredSurface = nullptr;
    edgeWait = 0;
    switch (state) {
    case State::idle:
        timeLeft = m_random.uniform(idleMin, idleMax);
        break;
    case State::wander:
        pickWanderTarget(avatar, std::nullopt);
        break;
    case State::sit:
        timeLeft = m_random.uniform(sitMin, sitMax);
        avatar.pose = AvatarPose::sit;
        break;
    case State::alert:
        timeLeft = alertTime;
        avatar.desiredFacing = facingToCursor(avatar);
        break;
    case State::chase:
        chaseTime = 0;
        break;
    }
}

// Walks the weights, taking each off the drawn number: with 50, 30, 20 and a draw of 60, the first
// leaves 10 and the second is chosen. The list must not be empty.
Behaviour::State Behaviour::pick(std::initializer_list<std::pair<State, double>> options)
{
    double total = 0;
    for (const auto& option : options)
        total += option.second;
    double r = m_random.uniform(0, total);
    for (const auto& [state, weight] : options) {
        if (weight > r)
            return state;
        r -= weight;
    }
    // Reached when the draw equals the total or rounding leaves a remainder, so the last option
    // should be one that is fine to fall back on.
    return std::prev(options.end())->first;
}

int Behaviour::facingToCursor(const Avatar& avatar) const
{
    return cursorX >= avatar.x ? 1 : -1;
}

void Behaviour::say(const std::string& line) const
{
    // The sink is optional and empty by default.
    if (m_log)
        m_log(line);
}

}
