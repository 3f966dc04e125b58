/*
 * Computes small pixel offsets, a scale and a facing to lay over the current animation frame. Each
 * update starts from a fresh Output and derives it from a running clock, a few countdown timers
 * and the input, so the offsets do not add up from call to call. Looks back and fidgets run while
 * idle, and any other animation cancels them. Two public fields link it to its user: stretchTimer
 * is set from outside, and hopRequested stays true until the reader clears it.
 */
#include "core/SideView/AvatarMotion.h"

#include "core/SideView/ArtMath.h"
#include "platform/runloop/RandomSource.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace dioravel {

namespace {

using ArtMath::rounded;

constexpr double glanceWaitMin = 3;
constexpr double glanceWaitMax = 6;
constexpr double glanceMin = 0.6;
constexpr double glanceMax = 1.5;
constexpr double fidgetWaitMin = 8;
constexpr double fidgetWaitMax = 20;
constexpr double fidgetAfterIdle = 8;
constexpr double shuffleLength = 0.4;

}

AvatarMotion::AvatarMotion(const MoodReaction& mood, RandomSource& random)
    : m_mood(mood)
    , m_random(random)
{
    // Both waits start at 0, so without these draws the first look back would begin at once.
    m_glanceWait = m_random.uniform(glanceWaitMin, glanceWaitMax);
    m_fidgetWait = m_random.uniform(fidgetWaitMin, fidgetWaitMax);
}

AvatarMotion::Output AvatarMotion::update(double dt, const Input& input)
{
    m_t += dt;
    // Counted down before it is tested below: a stretch of 0.06 s at 60 updates a second shows for
    // three updates.
    stretchTimer = std::max(0.0, stretchTimer - dt);
    // One turn of w takes a second, so w * 0.25 below has a period of 4 s and w / 2.2 one of 2.2
    // s.
    double w = 2 * std::numbers::pi * m_t;
    Output out;
    out.facing = input.facing;

    if (input.anim != AvatarAnim::idle) {
        // Fidgets need a new unbroken idle stretch after this. The waits keep their values, so
        // they resume where they stopped.
        m_idleTime = 0;
        m_glanceLeft = 0;
        m_shuffleLeft = 0;
        switch (input.anim) {
        case AvatarAnim::walk: {
            // Eight frames give dips at frames 0 and 4. Below four frames the divisor is held at
            // 1, which also keeps the remainder from dividing by 0.
            int half = input.frameCount < 4 ? 1 : input.frameCount / 2;
            if (input.frame % half == 0)
                out.offsetY = -1;
            break;
        }
        case AvatarAnim::run:
            out.offsetY = runBob(input.frame, input.frameCount);
            out.offsetX = input.facing;
            break;
        case AvatarAnim::sit:
            out.offsetX = rounded(std::sin(w * 0.25));
            break;
        case AvatarAnim::jump:
            if (input.landing)
                out.offsetY = -1;
            break;
        case AvatarAnim::idle:
        case AvatarAnim::climb:
            break;
        }
    } else {
        m_idleTime += dt;
        out.offsetY = rounded(std::sin(w / 2.2));
        out.offsetX = rounded(input.wind);
        // Alternates between 0 and 1 pixel, switching 16 times a second.
        if (m_mood.shivers)
            out.offsetX += int(std::floor(16 * m_t)) % 2;
        updateGlance(dt, input.cursorNear, out, input.facing);
        updateFidgets(dt, m_mood.fidgetRate);
    }

    if (m_shuffleLeft > 0) {
        m_shuffleLeft = std::max(0.0, m_shuffleLeft - dt);
        // A triangle out and back: with 0.3 s left the shift is 1 pixel, with 0.2 s left it peaks
        // at 2, and it ends at 0.
        double p = 1 - m_shuffleLeft / shuffleLength;
        out.offsetX += rounded(2 * (1 - std::abs(2 * p - 1))) * m_shuffleDir;
    }
    if (stretchTimer > 0) {
        out.scaleX = 0.9;
        out.scaleY = 1.15;
    }
    return out;
}

void AvatarMotion::updateGlance(double dt, bool cursorNear, Output& out, int facing)
{
    if (cursorNear) {
        m_glanceLeft = 0;
        // Redrawn on each update while the cursor is near, so a full wait runs after it leaves.
        m_glanceWait = m_random.uniform(glanceWaitMin, glanceWaitMax);
        return;
    }
    if (m_glanceLeft > 0) {
        m_glanceLeft -= dt;
        out.facing = -facing;
        return;
    }
    m_glanceWait -= dt;
    if (m_glanceWait <= 0) {
        // The look shows from the next update on; this one keeps its facing.
        m_glanceLeft = m_random.uniform(glanceMin, glanceMax);
        m_glanceWait = m_random.uniform(glanceWaitMin, glanceWaitMax);
    }
}

void AvatarMotion::updateFidgets(double dt, double rate)
{
    if (m_idleTime <= fidgetAfterIdle)
        return;
    // A rate of 2 runs through an 8 s wait in 4 s. The floor of 0.1 keeps a rate of 0 from
    // stopping fidgets: the same wait then takes 80 s.
    m_fidgetWait -= dt * std::max(0.1, rate);
    if (m_fidgetWait > 0)
        return;
    m_fidgetWait = m_random.uniform(fidgetWaitMin, fidgetWaitMax);
    if (m_random.coin()) {
        hopRequested = true;
    } else {
        m_shuffleLeft = shuffleLength;
        m_shuffleDir = m_random.coin() ? 1 : -1;
    }
}

int AvatarMotion::runBob(int frame, int count)
{
    if (count <= 0)
        return 0;
    // With 8 frames, frame 1 gives 1.41, rounded to 1, frame 2 gives 2 and frame 4 is back at 0.
    return rounded(2 * std::abs(std::sin(2 * std::numbers::pi * (frame % count) / count)));
}

}
