/*
 * Checks the small movements laid over an avatar's animation: breathing, leaning, shivering,
 * bobbing, looking back, fidgeting and stretching. Each test builds a motion on a scripted random
 * source and calls update(dt, input), which returns the offsets, facing and scale to show. Random
 * values are taken in the order they were queued, so a test must queue what a step will draw
 * before it makes that step. A hop is not carried out by the motion but raised as hopRequested.
 */
#include "core/SideView/AvatarMotion.h"

#include "tests/support/ScriptedRandom.h"

#include <gtest/gtest.h>

namespace dioravel {
namespace {

using Input = AvatarMotion::Input;

// An idle motion whose look back and fidget are far off unless a test scripts them sooner.
struct Motion {
    // Declared before the motion, which goes on drawing from it after construction; members are
    // destroyed in reverse, so the source outlives its user.
    ScriptedRandom random;
    std::optional<AvatarMotion> motion;

    explicit Motion(Mood mood = Mood::calm, double glanceWait = 5.9, double fidgetWait = 19.9)
    {
        // Construction draws the wait for the look back and then the one for the fidget. Both must
        // be queued first, which is why the motion is an optional filled in afterwards.
        random.uniformGives(glanceWait).uniformGives(fidgetWait);
        motion.emplace(MoodReaction::of(mood), random);
    }

    // offsetX over steps of dt from the current time.
    std::vector<int> offsetsX(const Input& input, double dt, int steps)
    {
        std::vector<int> result;
        for (int i = 0; i < steps; ++i)
            result.push_back(motion->update(dt, input).offsetX);
        return result;
    }
};

TEST(AvatarMotion, IdleBreathesOverTwoPointTwoSeconds)
{
    Motion m;
    std::vector<int> offsets;
    // The first step of 0 samples t = 0; the others fall on the quarters of 2.2 s, at 0.55, 1.1
    // and 1.65.
    for (int i = 0; i < 4; ++i)
        offsets.push_back(m.motion->update(i == 0 ? 0 : 0.55, Input {}).offsetY);
    EXPECT_EQ(offsets, (std::vector<int> { 0, 1, 0, -1 }));
}

TEST(AvatarMotion, IdleLeansWithTheWind)
{
    // Offsets are whole numbers, and a wind of -0.5 must still lean by one, to -1 and not 0.
    for (auto [wind, offset] : { std::pair { 1.6, 2 }, std::pair { -0.5, -1 }, std::pair { 0.0, 0 } }) {
        Motion m;
        Input input;
        input.wind = wind;
        EXPECT_EQ(m.motion->update(0.01, input).offsetX, offset) << wind;
    }
}

TEST(AvatarMotion, IcyShiver)
{
    Motion icy(Mood::icy);
    EXPECT_EQ(icy.motion->update(0.07, Input {}).offsetX, 1);
    EXPECT_EQ(icy.motion->update(0.06, Input {}).offsetX, 0); // t = 0.13
}

TEST(AvatarMotion, MovingAnimations)
{
    struct Case {
        const char* name;
        Input input;
        std::vector<int> frames;
        std::vector<int> offsetsY;
        int offsetX;
    };
    auto input = [](AvatarAnim anim, int count, int facing = 1, bool landing = false) {
        Input in;
        in.anim = anim;
        in.frameCount = count;
        in.facing = facing;
        in.landing = landing;
        return in;
    };
    // Eight walk frames dip at the start of each half, on 0 and 4. With three frames a half is a
    // single frame in whole numbers, so each one dips. Run frame 9 lies past the 8 frame clip and
    // gives the same 1 as frame 1.
    const std::vector<Case> cases {
        { "walk of 8 dips on 0 and 4", input(AvatarAnim::walk, 8), { 0, 1, 2, 3, 4, 5, 6, 7 }, { -1, 0, 0, 0, -1, 0, 0, 0 }, 0 },
        { "walk of 3 dips always", input(AvatarAnim::walk, 3), { 0, 1, 2 }, { -1, -1, -1 }, 0 },
        { "run bounces and leans east", input(AvatarAnim::run, 8), { 0, 1, 2, 3, 4, 5, 6, 7, 9 }, { 0, 1, 2, 1, 0, 1, 2, 1, 1 }, 1 },
        { "run leans west", input(AvatarAnim::run, 8, -1), { 0 }, { 0 }, -1 },
        { "landing squash", input(AvatarAnim::jump, 4, 1, true), { 3 }, { -1 }, 0 },
        { "jump in the air", input(AvatarAnim::jump, 4), { 1 }, { 0 }, 0 },
        { "climb", input(AvatarAnim::climb, 4), { 0 }, { 0 }, 0 },
    };
    for (const auto& c : cases) {
        Motion m;
        std::vector<int> offsets;
        for (int frame : c.frames) {
            auto in = c.input;
            in.frame = frame;
            auto out = m.motion->update(0.01, in);
            offsets.push_back(out.offsetY);
            EXPECT_EQ(out.offsetX, c.offsetX) << c.name;
        }
        EXPECT_EQ(offsets, c.offsetsY) << c.name;
    }
    // A clip with no frames must give 0 and not divide by its count.
    EXPECT_EQ(AvatarMotion::runBob(3, 0), 0);
}

TEST(AvatarMotion, SitSwaysOverFourSeconds)
{
    Motion m;
    Input sit;
    sit.anim = AvatarAnim::sit;
    // Samples fall at 1, 2, 3 and 4 s, the quarters of the sway. That ends before the 5.9 s wait
    // for a look back, so nothing needs to be queued.
    EXPECT_EQ(m.offsetsX(sit, 1, 4), (std::vector<int> { 1, 0, -1, 0 }));
}

TEST(AvatarMotion, LookBackFlipsOnlyTheShownFacing)
{
    Motion m(Mood::calm, 3.0);
    Input idle;
    EXPECT_EQ(m.motion->update(2.9, idle).facing, 1);
    m.random.uniformGives(0.6).uniformGives(4.0); // the look back lasts 0.6 s, the next waits 4 s
    EXPECT_EQ(m.motion->update(0.2, idle).facing, 1); // starts now, shows from the next step
    EXPECT_EQ(m.motion->update(0.3, idle).facing, -1);
    EXPECT_EQ(m.motion->update(0.3, idle).facing, -1);
    EXPECT_EQ(m.motion->update(0.1, idle).facing, 1);
}

TEST(AvatarMotion, CursorNearStopsLookingBack)
{
    Motion m(Mood::calm, 3.0);
    Input near;
    near.cursorNear = true;
    m.random.uniformGives(3.5);
    // The 3 s wait has passed, yet the facing holds. The queued 3.5 is used up as a new wait,
    // which the empty script confirms.
    EXPECT_EQ(m.motion->update(5, near).facing, 1);
    EXPECT_EQ(m.random.remaining(), 0u);
}

TEST(AvatarMotion, FidgetsWaitForEightSecondsOfIdling)
{
    Motion m(Mood::calm, 5.9, 8.5);
    Input idle;
    idle.cursorNear = true; // keeps glances out of the script: each step redraws the wait
    for (int i = 0; i < 8; ++i) {
        m.random.uniformGives(3.0);
        m.motion->update(1, idle);
    }
    EXPECT_FALSE(m.motion->hopRequested);
    // 9 s idled: the countdown runs from now on, 1 s per second.
    m.random.uniformGives(3.0);
    m.motion->update(1, idle);
    EXPECT_FALSE(m.motion->hopRequested);
    // Drawn in this order: the glance wait, the next fidget wait, and a coin that picks the hop.
    // The 8.5 s countdown lost 1 s in the step before, so 7.5 s brings it to zero.
    m.random.uniformGives(3.0).uniformGives(10.0).coinGives(true);
    m.motion->update(7.5, idle);
    EXPECT_TRUE(m.motion->hopRequested);
}

TEST(AvatarMotion, HappyFidgetsTwiceAsFast)
{
    for (auto mood : { Mood::calm, Mood::happy }) {
        Motion m(mood, 5.9, 8.5);
        Input idle;
        idle.cursorNear = true;
        m.random.uniformGives(3.0);
        m.motion->update(8.0, idle);
        m.random.uniformGives(3.0);
        // Queued for happy alone: at rate 2, 4.25 s uses up all 8.5 s, while calm has half left
        // and draws nothing more. The check on remaining values would catch a wrong draw in either
        // mood.
        if (mood == Mood::happy)
            m.random.uniformGives(10.0).coinGives(true);
        m.motion->update(4.25, idle); // 8.5 s of countdown only at rate 2
        EXPECT_EQ(m.motion->hopRequested, mood == Mood::happy) << name(mood);
        EXPECT_EQ(m.random.remaining(), 0u);
    }
}

TEST(AvatarMotion, ShuffleStepsOutAndBack)
{
    Motion m(Mood::calm, 5.9, 8.0);
    Input idle;
    idle.cursorNear = true;
    m.random.uniformGives(3.0).uniformGives(3.0);
    m.motion->update(8.0, idle);
    // Leaves 0.1 s of the 8 s countdown, so the shuffle starts in the next step and its offsets
    // can be followed from the first.
    m.motion->update(7.9, idle);
    std::vector<int> offsets;
    m.random.uniformGives(3.0).uniformGives(10.0).coinGives(false).coinGives(false); // a shuffle, westward
    offsets.push_back(m.motion->update(0.1, idle).offsetX);
    for (int i = 0; i < 4; ++i) {
        m.random.uniformGives(3.0);
        offsets.push_back(m.motion->update(0.1, idle).offsetX);
    }
    EXPECT_EQ(offsets, (std::vector<int> { -1, -2, -1, 0, 0 }));
    EXPECT_FALSE(m.motion->hopRequested);
}

TEST(AvatarMotion, TakeOffStretch)
{
    Motion m;
    Input jump;
    jump.anim = AvatarAnim::jump;
    // Set from outside, as the motion itself just runs the timer down. The jump is narrow and tall
    // at 0.03 s and back to normal at 0.07 s.
    m.motion->stretchTimer = AvatarMotion::takeOffStretch;
    auto out = m.motion->update(0.03, jump);
    EXPECT_EQ(out.scaleX, 0.9);
    EXPECT_EQ(out.scaleY, 1.15);
    out = m.motion->update(0.04, jump);
    EXPECT_EQ(out.scaleX, 1);
    EXPECT_EQ(out.scaleY, 1);
}

}
}
