/*
 * Checks how the behaviour picks states, targets and routes, and how it steers a real avatar on
 * grounds drawn in code. Control passes through the avatar's fields: the behaviour writes the
 * target speed, facing, pose, preferred surface and jumps, the avatar's physics moves it, and the
 * behaviour reads back position, surface and walls met. Tests enter a state by begin, by letting
 * time run out or by feeding cursor samples to observe. Random draws are scripted, so they have to
 * be queued in the order the code takes them, and the log lines confirm which route was chosen.
 */
#include "core/SideView/Behaviour.h"

#include "AvatarFixtures.h"
#include "GroundImages.h"

#include "core/SideView/Avatar.h"
#include "core/SideView/AvatarSource.h"
#include "tests/support/ScriptedRandom.h"

#include <gtest/gtest.h>

#include <cmath>

namespace dioravel {
namespace {

using test::placeholderSet;
using test::tick;

// An avatar (speed factor 1) and its behaviour on a ground drawn in code, with scripted draws.
struct Mind {
    ScriptedRandom random;
    std::vector<std::string> lines;
    // Built in the constructor body, after the draws are queued: the avatar takes the first three
    // and the behaviour the next one, so the avatar has to be built first.
    std::optional<Avatar> avatar;
    std::optional<Behaviour> behaviour;

    explicit Mind(const Image& ground, Mood mood = Mood::calm, std::optional<Point> village = std::nullopt, double minX = 0, double maxX = 1000)
    {
        random.uniformGives(1.0).uniformGives(5.9).uniformGives(19.9); // avatar: speed factor, look-back and fidget waits
        random.uniformGives(5.0); // the first idle time
        GroundProfile profile(ground);
        avatar.emplace(profile, minX, maxX, placeholderSet(), MoodReaction::of(mood), random);
        // Both objects get the same profile because tests compare surfaces by address across the
        // two, such as wanderSurface against the avatar's ground.
        behaviour.emplace(profile, village, MoodReaction::of(mood), random, [this](std::string_view line) { lines.emplace_back(line); });
    }

    Avatar& a() { return *avatar; }
    Behaviour& b() { return *behaviour; }
    // The index is the surface's place in the profile and also the number printed in log lines; it
    // has to be in range.
    const GroundSurface* surface(int index) { return &avatar->ground().surfaces()[std::size_t(index)]; }

    void standAt(double x, int maxHeight = 512) { test::standAt(*avatar, x, maxHeight); }

    // Behaviour then physics, as the scene runs them.
    void run(int steps)
    {
        for (int i = 0; i < steps; ++i) {
            // The behaviour goes first so that a speed or jump it sets is acted on in the same
            // tick.
            behaviour->step(tick, *avatar);
            avatar->step(tick);
        }
    }

    // Runs until `done` holds, at most `limit` steps; false when it never did.
    template<typename Done>
    bool runUntil(Done done, int limit = 2000)
    {
        // The condition is tested before each step, so nothing runs when it already holds, and
        // once more after the last step. The default limit is about 33 seconds of ticks.
        for (int i = 0; i < limit; ++i) {
            if (done())
                return true;
            run(1);
        }
        return done();
    }

    // Draws of a wander start without a village: the end-in-sit and run draws.
    void scriptWanderStart(bool endsInSit = false, bool runs = false, double sitRange = 100)
    {
        // A draw of 0 makes the wander end in a sit, while one just below the top of the range,
        // 99.5 or 179.5 for a sad mood, does not. Likewise 0 makes it a run and 0.99 a walk.
        random.uniformGives(endsInSit ? 0.0 : sitRange - 0.5).uniformGives(runs ? 0.0 : 0.99);
    }
};

Image flat(int height = 20, int width = 200)
{
    return test::columnsImage(width, 100, [=](int) { return height; });
}

TEST(Behaviour, FirstIdleAlwaysWandersToTheHighestWalkablePoint)
{
    // Rising from 20 to 50 over columns 0 ... 30, flat at 50 until 60, then falling.
    Mind m(test::columnsImage(200, 100, [](int x) { return x <= 30 ? 20 + x : x <= 60 ? 50
                                                                                      : std::max(20, 50 - (x - 60)); }));
    m.standAt(100.5);
    // Only these two draws are queued: the first wander is not chosen by weight, and its surface
    // and x come from the ground, not from chance.
    m.scriptWanderStart();
    // 290 ticks are 4.83 s, still inside the scripted 5 s of idle; the 20 allowed afterwards reach
    // 5.17 s.
    m.run(290);
    EXPECT_EQ(m.b().state(), Behaviour::State::idle);
    ASSERT_TRUE(m.runUntil([&] { return m.b().state() == Behaviour::State::wander; }, 20)); // after 5 s of idle
    EXPECT_FALSE(m.b().climbFirst);
    EXPECT_EQ(m.b().wanderTarget, 30.5); // the leftmost of the highest columns
    EXPECT_EQ(m.lines, (std::vector<std::string> { "state wander x=101 surface=0", "wander target surface=0 x=31 route=walk (same surface) (first wander, highest walkable) (from surface 0 x=101)" }));
}

TEST(Behaviour, IdleChoiceWeightsFollowTheMood)
{
    // Walk bounds of one column leave no surface to wander to, so a wander draws only its two starts.
    struct Case {
        Mood mood;
        double draw;
        Behaviour::State state;
    };
    using S = Behaviour::State;
    // A draw equal to a limit belongs to the next choice. Calm wanders below 50, sits below 80 and
    // idles above; sad sits up to 140; icy wanders up to 100.
    const std::vector<Case> cases {
        { Mood::calm, 49.9, S::wander },
        { Mood::calm, 50, S::sit },
        { Mood::calm, 79.9, S::sit },
        { Mood::calm, 80, S::idle },
        { Mood::happy, 50, S::sit },
        { Mood::happy, 99.9, S::idle },
        { Mood::sad, 49.9, S::wander },
        { Mood::sad, 139.9, S::sit },
        { Mood::sad, 140, S::idle },
        { Mood::icy, 99.9, S::wander },
        { Mood::icy, 100, S::idle }, // an icy sit on the ground is refused
        { Mood::icy, 130, S::idle },
    };
    for (const auto& c : cases) {
        Mind m(flat(), c.mood, std::nullopt, 50, 50);
        m.standAt(50.5);
        // Otherwise the first idle would end in the climbing wander without making the weighted
        // draw.
        m.b().climbFirst = false;
        // Half a tick is left, so the single step below ends the idle and makes the choice.
        m.b().timeLeft = tick / 2;
        m.random.uniformGives(c.draw);
        // A wander takes its two start draws, while a sit or a new idle takes one duration. A
        // refused sit takes only the duration of the idle that replaces it.
        if (c.state == S::wander)
            m.scriptWanderStart(false, false, c.mood == Mood::sad ? 180 : 100);
        else
            m.random.uniformGives(c.state == S::sit ? 10.0 : 4.0);
        m.b().step(tick, m.a());
        EXPECT_EQ(m.b().state(), c.state) << name(c.mood) << " " << c.draw;
        // Idle followed by idle looks like no change at all; the empty queue shows that a choice
        // was made and a new duration drawn.
        EXPECT_EQ(m.random.remaining(), 0u) << name(c.mood) << " " << c.draw;
    }
}

TEST(Behaviour, CursorHoverAndDashAlert)
{
    struct Case {
        const char* name;
        CursorSample sample;
        int frames;
        bool alert;
    };
    // The avatar stands at (100, 20) with its middle at y 41.5.
    const std::vector<Case> cases {
        { "hovering low for 0.5 s", { true, true, 150, 41.5, 0 }, 4, true },
        { "hovering low for less", { true, true, 150, 41.5, 0 }, 3, false },
        { "hovering high", { true, false, 150, 41.5, 0 }, 8, false },
        { "hovering too far", { true, true, 261, 41.5, 0 }, 8, false },
        { "dashing low", { true, true, 590, 300, 601 }, 1, true },
        { "dashing too far", { true, true, 601, 300, 900 }, 1, false },
        { "outside", { false, true, 150, 41.5, 900 }, 8, false },
    };
    for (const auto& c : cases) {
        Mind m(flat(20, 900));
        m.standAt(100);
        for (int i = 0; i < c.frames; ++i)
            m.b().observe(c.sample, m.a(), 0.125);
        EXPECT_EQ(m.b().state() == Behaviour::State::alert, c.alert) << c.name;
        // Nearness is measured separately from the alert: a high cursor, or one too far to hover,
        // still counts within 300 px as long as it is inside.
        EXPECT_EQ(m.a().cursorNear, c.sample.inside && std::abs(c.sample.x - 100) <= 300) << c.name;
    }
}

TEST(Behaviour, IdleFacesANearCursorUntilItLeaves)
{
    Mind m(flat());
    m.standAt(100);
    // The cursor is not low, so the avatar only turns west towards x 40 and does not become alert.
    m.b().observe({ true, false, 40, 200, 0 }, m.a(), 0.1);
    m.b().step(tick, m.a());
    EXPECT_EQ(m.a().desiredFacing, -1);
    m.b().observe({ false, false, 40, 200, 0 }, m.a(), 0.1);
    EXPECT_EQ(m.b().hoverTime, 0);
    m.b().step(tick, m.a());
    EXPECT_EQ(m.a().desiredFacing, std::nullopt);
}

TEST(Behaviour, ChaseStopsNearTheCursorAndCoolsDownLongerEachTime)
{
    Mind m(flat(20, 900));
    m.standAt(100);
    std::vector<double> cooldowns;
    for (int chase = 0; chase < 5; ++chase) {
        // Cleared by hand so that the next dash can alert at once; the growing length of the
        // cooldown is kept elsewhere and survives this.
        m.b().cooldown = 0;
        m.b().observe({ true, true, 500, 300, 700 }, m.a(), tick);
        ASSERT_EQ(m.b().state(), Behaviour::State::alert);
        EXPECT_EQ(m.a().desiredFacing, 1);
        m.b().step(0.5, m.a());
        ASSERT_EQ(m.b().state(), Behaviour::State::chase);
        m.b().step(tick, m.a());
        EXPECT_DOUBLE_EQ(m.a().targetVX, 220);
        // The cursor is now 40 px away, inside the stopping distance. The avatar's own step is
        // never called, so it stays at 100 and the distances remain exact.
        m.b().observe({ true, true, 140, 300, 0 }, m.a(), 1);
        EXPECT_EQ(m.b().cooldown, 0); // does not run down during a chase
        m.b().step(tick, m.a());
        EXPECT_EQ(m.a().targetVX, 0); // within 48 px
        EXPECT_EQ(m.a().desiredFacing, 1);
        m.random.uniformGives(4.0);
        // One long step uses up the chase time; the draw queued above is the length of the idle
        // that follows.
        m.b().step(8, m.a());
        ASSERT_EQ(m.b().state(), Behaviour::State::idle);
        cooldowns.push_back(m.b().cooldown);
    }
    // The cooldown doubles after each chase and is capped: the fourth would be 240 but stays at
    // 180.
    EXPECT_EQ(cooldowns, (std::vector<double> { 30, 60, 120, 180, 180 }));
}

TEST(Behaviour, ChaseJumpsLowWallsOnly)
{
    for (double wall : { 20.0, 32.0, 33.0 }) {
        Mind m(flat(20, 900));
        m.standAt(100);
        m.b().observe({ true, true, 400, 300, 700 }, m.a(), tick);
        m.b().step(0.5, m.a());
        // The wall is faked through the avatar's fields, since the ground is flat. The highest
        // wall jumped, 32, is 4 px below the top of a full jump.
        m.a().blocked = 1;
        m.a().wallHeight = wall;
        m.b().step(tick, m.a());
        EXPECT_EQ(m.a().crouchTimer > 0, wall <= 32) << wall;
    }
}

TEST(Behaviour, SitNeedsFlatGroundAndWarmthOrHeight)
{
    struct Case {
        Mood mood;
        bool raised;
        bool sits;
    };
    // The ledge lies 40 above the floor, and that height is what lets an icy avatar sit; a calm
    // one sits on the floor as well.
    for (auto c : { Case { Mood::calm, false, true }, Case { Mood::icy, false, false }, Case { Mood::icy, true, true } }) {
        // A floor at 20 and a ledge at 60 over columns 100 ... 199.
        Mind m(test::groundImage(200, 100, [](int x, int y) { return y < 20 || (x >= 100 && y >= 55 && y < 60); }), c.mood);
        m.standAt(c.raised ? 150 : 50);
        // One duration is drawn either way, for the sit or for the idle that replaces it.
        m.random.uniformGives(c.sits ? 10.0 : 4.0);
        m.b().begin(Behaviour::State::sit, m.a());
        EXPECT_EQ(m.b().state(), c.sits ? Behaviour::State::sit : Behaviour::State::idle) << name(c.mood);
        EXPECT_EQ(m.a().pose == AvatarPose::sit, c.sits);
        if (!c.sits) {
            EXPECT_EQ(m.lines.front(), "sit refused at x=50: not flat or too cold, idling instead");
        }
    }
}

// A floor (0 ... 99, height 20) and a ledge 30 higher 50 columns away (149 ... 199).
Image floorAndFarLedge()
{
    return test::groundImage(200, 100, [](int x, int y) { return (x < 100 && y < 20) || (x >= 149 && y >= 47 && y < 50); });
}

TEST(Behaviour, ReachableLedgeIsJumpedAtTheEdge)
{
    Mind m(floorAndFarLedge());
    m.standAt(50);
    m.b().climbFirst = false;
    m.scriptWanderStart();
    // The floor the avatar stands on weighs 1 and the ledge 2, so a draw of 1.5 falls to the
    // ledge. The second draw is the x on it.
    m.random.uniformGives(1.5).uniformGives(170.0); // the ledge, x 170
    m.b().begin(Behaviour::State::wander, m.a());
    EXPECT_EQ(m.lines.back(), "wander target surface=1 x=170 route=jump (from surface 0 x=50)");
    ASSERT_TRUE(m.runUntil([&] { return m.a().crouchTimer > 0; }));
    // The floor ends at column 99, so the jump starts within its last few pixels, not where the
    // wander began.
    EXPECT_GE(m.a().x, 93);
    EXPECT_EQ(m.b().jumpsLeft, 2);
}

TEST(Behaviour, HighSurfaceIsReachedByHoppingAndRemembered)
{
    // A floor at 20 and ledges at 50 (60 ... 100) and 90 (120 ... 170).
    Mind m(test::groundImage(200, 120, [](int x, int y) {
        return y < 20 || (x >= 60 && x <= 100 && y >= 47 && y < 50) || (x >= 120 && x <= 170 && y >= 87 && y < 90);
    }));
    m.standAt(50, 30);
    m.b().climbFirst = false;
    m.scriptWanderStart();
    // The floor takes draws below 1, the middle ledge those from 1 to 3 and the top ledge the
    // rest, so 4 picks the top.
    m.random.uniformGives(4.0).uniformGives(150.0); // the top ledge (weights 1, 2, 2), x 150
    m.b().begin(Behaviour::State::wander, m.a());
    EXPECT_EQ(m.b().wanderSurface, m.surface(1));
    // The hop aims at the middle of the ledge, (60 + 100) / 2, while the drawn target is kept as
    // the goal.
    EXPECT_EQ(m.b().wanderTarget, 80);
    EXPECT_EQ(m.b().goalSurface, m.surface(2));
    EXPECT_EQ(m.b().goalX, 150);
    EXPECT_EQ(m.b().goalWandersLeft, 5);
    EXPECT_EQ(m.lines.back(), "wander target surface=1 x=80 route=jump (hop toward goal surface 2) (from surface 0 x=50)");

    // The next wander from the middle ledge resumes the goal, now within a jump.
    m.standAt(80);
    // No surface or x is queued: the wander takes both from the remembered goal and uses up one of
    // the wanders left for it.
    m.scriptWanderStart();
    m.b().begin(Behaviour::State::wander, m.a());
    EXPECT_EQ(m.b().wanderSurface, m.surface(2));
    EXPECT_EQ(m.b().goalWandersLeft, 4);
    EXPECT_EQ(m.lines.back(), "wander target surface=2 x=150 route=jump (from surface 1 x=80)");
}

TEST(Behaviour, UnreachableTargetWithoutHopDropsTheGoal)
{
    // A floor at 20 and a ledge 70 higher, nothing in between.
    Mind m(test::groundImage(200, 120, [](int x, int y) { return y < 20 || (x >= 120 && x <= 170 && y >= 87 && y < 90); }));
    m.standAt(50, 30);
    m.b().climbFirst = false;
    m.scriptWanderStart();
    m.random.uniformGives(2.0).uniformGives(150.0);
    m.b().begin(Behaviour::State::wander, m.a());
    // Only the goal is forgotten; the wander itself still heads for the ledge, with its route
    // logged as unreachable.
    EXPECT_EQ(m.b().goalSurface, nullptr);
    EXPECT_EQ(m.lines.back(), "wander target surface=1 x=150 route=unreachable (from surface 0 x=50)");
}

TEST(Behaviour, SadWandersAreHalvedAndSeekShelter)
{
    {
        Mind m(flat(), Mood::sad);
        m.standAt(100);
        m.b().climbFirst = false;
        m.scriptWanderStart(false, false, 180);
        for (int i = 0; i < 13; ++i) // twelve shelter tries, then a plain target
            m.random.uniformGives(0.5).uniformGives(180.0);
        m.b().begin(Behaviour::State::wander, m.a());
        // The drawn x of 180 is 80 px away and half of that is walked: 100 + 40 = 140.
        EXPECT_EQ(m.b().wanderTarget, 140);
        EXPECT_EQ(m.b().wanderSurface, m.surface(0));
        EXPECT_FALSE(m.b().wanderEndsInSit);
    }
    {
        // A roof (rows 40 ... 45) over columns 150 ... 170.
        Mind m(test::groundImage(200, 100, [](int x, int y) { return y < 20 || (x >= 150 && x <= 170 && y >= 40 && y < 46); }), Mood::sad);
        m.standAt(100, 30);
        m.b().climbFirst = false;
        m.scriptWanderStart(false, false, 180);
        // The first try lands on the floor under the roof and is accepted, so one pair of draws is
        // enough. The target stays at 160, as a shelter is not halved.
        m.random.uniformGives(0.5).uniformGives(160.0);
        m.b().begin(Behaviour::State::wander, m.a());
        // Shelter decides this by itself: the draw scripted for ending in a sit said no.
        EXPECT_TRUE(m.b().wanderEndsInSit);
        EXPECT_EQ(m.b().wanderTarget, 160);
        ASSERT_GE(m.lines.size(), 2u);
        EXPECT_EQ(m.lines[m.lines.size() - 2], "mood: sad, heading for shelter at x=160");
    }
}

TEST(Behaviour, HappyVillageVisitEndsWithAJump)
{
    Mind m(flat(), Mood::happy, Point { 120, 20 });
    m.standAt(100);
    m.b().climbFirst = false;
    m.scriptWanderStart();
    // The village's x is taken as it is, so no surface or x draw follows the yes.
    m.random.uniformGives(0.3); // visits the village (chance 0.6)
    m.b().begin(Behaviour::State::wander, m.a());
    EXPECT_TRUE(m.b().villageWander);
    EXPECT_EQ(m.b().wanderTarget, 120);
    EXPECT_EQ(m.lines[1], "mood: happy, visiting the village at x=120");
    // Queued only now because they are taken on arrival, after the walk.
    m.random.uniformGives(0.2).uniformGives(4.0); // jumps on arrival (chance 0.5), then idles
    ASSERT_TRUE(m.runUntil([&] { return m.b().state() == Behaviour::State::idle; }));
    EXPECT_EQ(m.lines[m.lines.size() - 2], "mood: jump at the village");
    // The loop stops in the tick of arrival, and a crouch lasts several ticks, so it is still
    // running here.
    EXPECT_GT(m.a().crouchTimer, 0);
    EXPECT_FALSE(m.b().villageWander);
}

TEST(Behaviour, RoutesWithoutASurfaceOrFooting)
{
    {
        Mind m(flat(), Mood::calm, std::nullopt, 50, 50); // no surface inside the walk bounds
        // Surface -1 in the log stands for none. The target is the avatar's own x, and no draw is
        // taken for it.
        m.standAt(50.5);
        m.b().climbFirst = false;
        m.scriptWanderStart();
        m.b().begin(Behaviour::State::wander, m.a());
        EXPECT_EQ(m.lines.back(), "wander target surface=-1 x=51 route=walk (no surface) (from surface 0 x=51)");
    }
    {
        Mind m(flat());
        m.standAt(50);
        // Taken off its surface by hand, the avatar still gets a target, but a route needs a
        // surface to start from.
        m.a().surface = nullptr;
        m.a().y = 60;
        m.b().climbFirst = false;
        m.scriptWanderStart();
        m.random.uniformGives(0.5).uniformGives(150.0);
        m.b().begin(Behaviour::State::wander, m.a());
        EXPECT_EQ(m.lines.back(), "wander target surface=0 x=150 route=unreachable (in the air) (from surface -1 x=50)");
    }
}

TEST(Behaviour, VillageFarOutsideTheArtIsSafelyIgnored)
{
    // These coordinates do not fit an int, and in C++ such a conversion is undefined, so the
    // lookup must not turn them into a column unchecked.
    Mind m(flat(), Mood::happy, Point { 9e18, -9e18 });
    m.standAt(100);
    m.b().climbFirst = false;
    m.scriptWanderStart();
    m.random.uniformGives(0.3).uniformGives(0.5).uniformGives(150.0); // a village visit finds no surface: a random target
    m.b().begin(Behaviour::State::wander, m.a());
    EXPECT_FALSE(m.b().villageWander);
    EXPECT_EQ(m.b().wanderTarget, 150);
}

TEST(Behaviour, WallsAreJumpedOrWaitedAtAndTurnedFrom)
{
    Mind m(flat(20, 900));
    m.standAt(400);
    m.b().climbFirst = false;
    m.scriptWanderStart();
    m.random.uniformGives(0.5).uniformGives(800.0);
    m.b().begin(Behaviour::State::wander, m.a());

    // A low wall: a jump starts and the step ends there.
    m.a().blocked = 1;
    m.a().wallHeight = 20;
    // 55 is a marker that no walking speed here produces; finding it unchanged shows that the step
    // ended at the jump.
    m.a().targetVX = 55;
    m.b().step(tick, m.a());
    EXPECT_EQ(m.b().jumpsLeft, 2);
    EXPECT_EQ(m.a().crouchTimer, Avatar::crouchTime);
    EXPECT_EQ(m.a().targetVX, 55);
    // The avatar's step is not called in this test, so the crouch has to be ended by hand.
    m.a().crouchTimer = 0;

    // A high wall: wait, then turn back.
    m.a().facing = 1;
    m.a().wallHeight = 33;
    // The length of the wait before turning back.
    m.random.uniformGives(1.5);
    m.b().step(tick, m.a());
    EXPECT_EQ(m.a().targetVX, 0);
    EXPECT_EQ(m.b().edgeWait, 1.5);
    // With the wall gone the wait still runs its full time: 1.4 s leaves the target alone, and 0.2
    // s more passes the 1.5.
    m.a().blocked = 0;
    m.b().step(1.4, m.a());
    EXPECT_EQ(m.b().wanderTarget, 800);
    m.scriptWanderStart();
    // The distance to walk back: facing east at 400, it leads west to 300. The turn counts as a
    // new wander, so it takes the two start draws first and refills the jumps.
    m.random.uniformGives(100.0);
    m.b().step(0.2, m.a());
    EXPECT_EQ(m.b().wanderTarget, 300);
    EXPECT_EQ(m.b().wanderSurface, nullptr);
    EXPECT_EQ(m.b().jumpsLeft, 3);
    EXPECT_EQ(m.lines.back(), "wander target surface=-1 x=300 route=turn back from an edge (from surface 0 x=400)");
}

TEST(Behaviour, WanderEndsAfterTwentySecondsAsDrawnAtItsStart)
{
    Mind m(flat(20, 900));
    m.standAt(400);
    m.b().climbFirst = false;
    m.scriptWanderStart(true);
    m.random.uniformGives(0.5).uniformGives(800.0); // a flat target: no redraw for sitting
    m.b().begin(Behaviour::State::wander, m.a());
    // 1190 ticks are 19.83 s, and the 0.2 s step below passes the limit of 20. Without movement
    // the target is never reached, so only the time can end the wander.
    for (int i = 0; i < 1190; ++i)
        m.b().step(tick, m.a()); // the avatar never moves
    EXPECT_EQ(m.b().state(), Behaviour::State::wander);
    m.random.uniformGives(10.0);
    // The sit was settled by the draw of 0 at the start; only its duration is drawn here.
    m.b().step(0.2, m.a());
    EXPECT_EQ(m.b().state(), Behaviour::State::sit);
}

TEST(Behaviour, LinkedTargetFollowsTheLink)
{
    // A floor of height 40 and a ledge of 46 from column 100: the floor's first run links onto the ledge at 100.
    Mind m(test::groundImage(200, 100, [](int x, int y) { return y < 40 || (x >= 100 && y >= 43 && y < 46); }));
    m.standAt(50, 45);
    m.b().climbFirst = false;
    m.scriptWanderStart();
    m.random.uniformGives(1.5).uniformGives(150.0); // the ledge
    m.b().begin(Behaviour::State::wander, m.a());
    EXPECT_EQ(m.lines.back(), "wander target surface=1 x=150 route=walk link x=100-100 onto surface 1 (from surface 0 x=50)");
    m.b().step(tick, m.a());
    // This preference carries the route out: at column 100 the avatar would otherwise take the
    // floor, which is nearer in height than the ledge 6 px up.
    EXPECT_EQ(m.a().preferredSurface, m.surface(1));
    EXPECT_EQ(m.a().targetVX, 80);
    ASSERT_TRUE(m.runUntil([&] { return m.a().surface == m.surface(1); }));
}

}
}
