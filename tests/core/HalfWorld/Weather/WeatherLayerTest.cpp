/*
 * Steps a WeatherLayer by hand and checks what it draws and what it sends to the soundtrack. A
 * test builds a Rig, asks it for a layer, sets a mood either at once or with a fade, and then
 * calls update() with a time step and a camera position. Chance comes from a source whose answers
 * the test fixes, so counts, strike times and positions can be predicted. The results are read
 * from the layer's look, its pools of particles, its single sprites and the soundtrack's controls.
 */
#include "core/HalfWorld/Weather/WeatherLayer.h"
#include "core/Sound/MoodSoundtrack.h"
#include "platform/audio/NullAudioDevice.h"
#include "platform/files/Defaults.h"
#include "platform/runloop/MainQueue.h"
#include "platform/runloop/RandomSource.h"
#include "platform/runloop/VirtualClock.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace dioravel {
namespace {

// Every draw lands at the same fraction of its range, which a test may change between steps.
struct FractionRandom final : RandomSource {
    // Read at the moment of a draw, so a change affects later draws and not values drawn already.
    // At 0 a draw gives the low end of its range, at 0.5 the middle.
    double fraction = 0.5;
    double uniform(double low, double high) override { return high > low ? low + (high - low) * fraction : low; }
    std::int64_t uniformInt(std::int64_t low, std::int64_t) override { return low; }
    bool coin() override { return true; }
};

constexpr Size view { 320, 180 };
constexpr double frame = 1.0 / 30;

// The order of the members matters, as they are built from top to bottom and destroyed in reverse:
// defaults needs the folder, queue the clock, and soundtrack needs defaults, queue and random.
struct Rig {
    test::TempFolder folder;
    Defaults defaults { folder / "defaults.json" };
    VirtualClock clock;
    MainQueue queue { clock };
    FractionRandom random;
    MoodSoundtrack soundtrack { { defaults, queue, random, [] { return std::make_unique<NullAudioDevice>(); }, false } };

    // The layer gets plain pointers to the soundtrack and the random source, so it must be
    // destroyed before the Rig. The tests see to that by declaring it afterwards.
    std::unique_ptr<WeatherLayer> layer(bool snowy = true, bool skyOwnsFog = false)
    {
        return std::make_unique<WeatherLayer>(view, snowy, WeatherLayer::Services { &soundtrack, &random, skyOwnsFog });
    }
};

template<typename Pool>
std::size_t visible(const Pool& pool)
{
    return std::size_t(std::count_if(pool.begin(), pool.end(), [](const auto& one) { return !one.node->isHidden(); }));
}

// Steps whole frames until the time is used up, so 1 second is 30 updates. The 1e-9 takes up the
// rounding in the sum: without it a t that falls just short of the end would add one more frame.
void run(WeatherLayer& layer, double seconds, Point camera = {})
{
    for (double t = 0; t < seconds - 1e-9; t += frame)
        layer.update(frame, camera);
}

TEST(WeatherLayer, MakesEveryNodeOnceHiddenAndCountsAsAListener)
{
    Rig rig;
    {
        auto layer = rig.layer();
        const WeatherLayer::Pools& pools = layer->pools();
        EXPECT_EQ(pools.hearts.size(), 48u);
        EXPECT_EQ(pools.fogBanks.size(), 5u);
        EXPECT_EQ(pools.drops.size(), 180u);
        EXPECT_EQ(pools.splashes.size(), 20u);
        EXPECT_EQ(pools.sleet.size(), 140u);
        EXPECT_EQ(pools.glints.size(), 70u);
        // Eight single sprites, a group per pool, the bolt.
        EXPECT_EQ(layer->node()->children().size(), 8u + 6u + 1u);
        for (const auto& child : layer->node()->children())
            EXPECT_TRUE(child->isHidden());
        const std::pair<const Node*, std::size_t> groups[] = { { pools.heartGroup.get(), 48 },
            { pools.fogGroup.get(), 5 }, { pools.dropGroup.get(), 180 }, { pools.splashGroup.get(), 20 },
            { pools.sleetGroup.get(), 140 }, { pools.glintGroup.get(), 70 } };
        for (auto [group, members] : groups) {
            EXPECT_EQ(group->parent(), layer->node().get());
            EXPECT_EQ(group->children().size(), members);
            for (const auto& member : group->children())
                EXPECT_TRUE(member->isHidden());
        }
        EXPECT_EQ(rig.soundtrack.listeners(), 1);
        auto second = rig.layer();
        EXPECT_EQ(rig.soundtrack.listeners(), 2);
    }
    // Both layers were destroyed at the end of the block, and each took itself off the count.
    EXPECT_EQ(rig.soundtrack.listeners(), 0);
}

TEST(WeatherLayer, WithoutAMoodItShowsNothingAndSoundsWindAndSnow)
{
    Rig rig;
    auto layer = rig.layer();
    run(*layer, 2);
    EXPECT_EQ(layer->look(), WeatherLook {});
    for (const auto& child : layer->node()->children())
        EXPECT_TRUE(child->isHidden());
    EXPECT_TRUE(layer->node()->isHidden()); // so the renderer passes it by
    const SoundControls& controls = rig.soundtrack.controls();
    // A layer that shows nothing is not silent: it still writes its resting wind and snow to the
    // controls.
    EXPECT_EQ(controls.value(SoundControls::wind), 3);
    EXPECT_EQ(controls.value(SoundControls::snow), 1);
    EXPECT_EQ(controls.value(SoundControls::rain), 0);
    EXPECT_FALSE(rig.soundtrack.mood());
}

TEST(WeatherLayer, AShareShowsItsRoundedPartOfEachPool)
{
    struct Case {
        ChatMood mood;
        double intensity;
        std::size_t hearts, drops, sleet, glints;
    };
    // love at 0: hearts 0.45 of 48 = 21.6 and sparkle 0.25 of 70 = 17.5; sad at 1/9: rain 0.5;
    // calm: snow 0.3 of 140.
    for (Case c : { Case { ChatMood::love, 0, 22, 0, 0, 18 }, Case { ChatMood::sad, 1.0 / 9, 0, 90, 0, 0 },
             Case { ChatMood::calm, 0.6, 0, 0, 42, 0 }, Case { ChatMood::neutral, 0.6, 0, 0, 0, 0 } }) {
        Rig rig;
        auto layer = rig.layer();
        // With true as the last argument the look is in place at once; with false it is reached by
        // a fade of two seconds.
        layer->set(c.mood, c.intensity, true);
        run(*layer, 3.1); // every glint is reborn within 3 s
        const WeatherLayer::Pools& pools = layer->pools();
        // Parts round to the nearest whole: 21.6 hearts show as 22, 17.5 glints as 18, and half of
        // 180 drops is exactly 90.
        EXPECT_EQ(visible(pools.hearts), c.hearts);
        EXPECT_EQ(visible(pools.drops), c.drops);
        EXPECT_EQ(visible(pools.sleet), c.sleet);
        EXPECT_EQ(visible(pools.glints), c.glints);
        // The first members of a pool are the ones shown; a pool that shows none is hidden whole,
        // and a layer that shows nothing at all too.
        for (std::size_t k = 0; k < pools.drops.size(); ++k)
            EXPECT_EQ(pools.drops[k].node->isHidden(), k >= c.drops);
        EXPECT_EQ(pools.heartGroup->isHidden(), c.hearts == 0);
        EXPECT_EQ(pools.dropGroup->isHidden(), c.drops == 0);
        EXPECT_EQ(pools.sleetGroup->isHidden(), c.sleet == 0);
        EXPECT_EQ(pools.glintGroup->isHidden(), c.glints == 0);
        EXPECT_EQ(layer->node()->isHidden(), c.mood == ChatMood::neutral);
    }

    // Rain that stops hides its pool, its members with it; clear weather hides the layer.
    Rig rig;
    auto layer = rig.layer();
    layer->set(ChatMood::sad, 1, true);
    run(*layer, 0.5);
    EXPECT_FALSE(layer->pools().dropGroup->isHidden());
    layer->set(ChatMood::neutral, 0.6, true);
    run(*layer, 0.5);
    EXPECT_TRUE(layer->pools().dropGroup->isHidden());
    EXPECT_TRUE(layer->pools().splashGroup->isHidden());
    EXPECT_EQ(visible(layer->pools().drops), 0u);
    EXPECT_EQ(visible(layer->pools().splashes), 0u);
    EXPECT_TRUE(layer->node()->isHidden());
    layer->set(ChatMood::sad, 1, true);
    layer->update(frame, {});
    EXPECT_EQ(visible(layer->pools().drops), 162u); // rain 0.9 of 180
    EXPECT_FALSE(layer->node()->isHidden());
}

TEST(WeatherLayer, FadesOverTwoSecondsFromWhatIsOnScreen)
{
    Rig rig;
    auto layer = rig.layer();
    layer->set(ChatMood::calm, 0.6, true);
    EXPECT_EQ(layer->look(), WeatherLook::of(ChatMood::calm, 0.6, true));
    layer->set(ChatMood::sad, 1, false);
    run(*layer, 1);
    WeatherLook half = layer->look();
    EXPECT_NEAR(half.rain, 0.9 * 0.5, 1e-9); // smoothstep of one half is one half
    // A new mood in the middle of a fade starts from the mixture on screen. One frame is 1/60 of
    // the fade, where smoothstep gives about 0.0008, so the rain is still next to 0.45; starting
    // from the sad look it would be near 0.9.
    layer->set(ChatMood::angry, 1, false);
    layer->update(frame, {});
    EXPECT_NEAR(layer->look().rain, half.rain, 0.01); // not from the sad look
    // With the frame above this is more than two seconds, so the fade has ended and must stay at
    // 1.
    run(*layer, 2);
    WeatherLook angry = WeatherLook::of(ChatMood::angry, 1, true);
    EXPECT_DOUBLE_EQ(layer->look().rain, angry.rain);
    EXPECT_DOUBLE_EQ(layer->look().lightning, angry.lightning);
    EXPECT_DOUBLE_EQ(layer->look().mul[1], angry.mul[1]);
    EXPECT_EQ(layer->fade(), 1);
    EXPECT_EQ(layer->mood(), ChatMood::angry);
    EXPECT_EQ(rig.soundtrack.mood(), ChatMood::angry);
    EXPECT_DOUBLE_EQ(rig.soundtrack.controls().value(SoundControls::heavyRain), 1);
    EXPECT_DOUBLE_EQ(rig.soundtrack.controls().value(SoundControls::wind), 110);
}

TEST(WeatherLayer, TheMoodItFadesToAgainLeavesTheFadeGoingOn)
{
    Rig rig;
    auto layer = rig.layer();
    layer->set(ChatMood::calm, 0.6, true);
    layer->set(ChatMood::sad, 1, false);
    run(*layer, 1);
    const double halfway = layer->fade();
    // Setting the mood and intensity already being faded to must change nothing. If it restarted
    // the fade, a mood set again and again would never fully arrive.
    layer->set(ChatMood::sad, 1, false);
    EXPECT_EQ(layer->fade(), halfway);
    run(*layer, 1);
    EXPECT_EQ(layer->fade(), 1);
    layer->set(ChatMood::sad, 1, false); // shown already
    EXPECT_EQ(layer->fade(), 1);
    layer->set(ChatMood::sad, 0.5, false); // another intensity is another look
    EXPECT_EQ(layer->fade(), 0);
}

TEST(WeatherLayer, LightningStrikesOnItsCountdownWithFlashBoltAndThunder)
{
    Rig rig;
    auto layer = rig.layer();
    layer->set(ChatMood::calm, 0.6, true);
    rig.random.fraction = 0; // the first strike after 0.8 s of countdown
    // The countdown is drawn as the mood is set, so the fraction has to be 0 before this call.
    layer->set(ChatMood::angry, 1, false);
    EXPECT_DOUBLE_EQ(layer->nextStrike(), 0.8);
    // The countdown waits until the faded lightning passes 0.02, about 0.14 s into the fade.
    double t = 0;
    // Comparing doubles with == works here because the countdown is left untouched while it waits;
    // the first step that lowers it ends the loop.
    while (layer->nextStrike() == 0.8) {
        layer->update(frame, {});
        t += frame;
    }
    EXPECT_NEAR(t, 0.14, frame);
    // strikeAge() is above 1 until the first strike sets it back, which ends the loop. The check
    // below allows two frames, as both loops advance by whole frames.
    while (layer->strikeAge() > 1) {
        layer->update(frame, {});
        t += frame;
    }
    EXPECT_NEAR(t, 0.14 + 0.8, 2 * frame);
    EXPECT_EQ(rig.soundtrack.controls().written(), 1);
    // The draw of 0 is below 0.3: a quick second flash after 0.18 s.
    EXPECT_DOUBLE_EQ(layer->nextStrike(), 0.18);

    const WeatherLayer::Sprites& sprites = layer->sprites();
    EXPECT_FALSE(sprites.bolt->isHidden());
    EXPECT_FALSE(sprites.flash->isHidden());
    EXPECT_EQ(sprites.bolt->position(), (Point { std::round(-0.4 * view.width), 92 }));
}

TEST(WeatherLayer, FlashAndBoltFollowTheAgeOfTheStrike)
{
    Rig rig;
    auto layer = rig.layer();
    layer->set(ChatMood::angry, 1, true);
    layer->update(0, {});
    ASSERT_EQ(layer->look().redFlash, 0.6);
    layer->strike();
    const WeatherLayer::Sprites& sprites = layer->sprites();
    // A red look tints the flash: its amount of 0.55 is multiplied by 0.9 for red, 0.53 for green
    // and 0.64 for blue.
    EXPECT_NEAR(sprites.flash->color().red, 0.495, 1e-12);
    EXPECT_NEAR(sprites.flash->color().green, 0.2915, 1e-12);
    EXPECT_NEAR(sprites.flash->color().blue, 0.352, 1e-12);

    struct Step {
        double age;
        bool bolt;
        double flash; // the flash amount; 0 hides it
    };
    // Lightning is paused so that no second strike comes in between.
    layer->set(ChatMood::neutral, 0.6, true);
    double age = 0;
    // The bolt shows, goes and shows again. The second flash fades in a straight line from 0.42 at
    // 0.2 s to nothing at 0.6 s: at 0.3 s it is 0.42 * (0.6 - 0.3) / 0.4 = 0.315.
    for (Step s : { Step { 0.03, true, 0.55 }, { 0.08, false, 0.15 }, { 0.15, true, 0.42 }, { 0.22, true, 0.399 },
             { 0.3, false, 0.315 }, { 0.59, false, 0.0105 }, { 0.61, false, 0 } }) {
        // update() takes the time since the last step and not the age, so the steps are 0.03,
        // 0.05, 0.07 and so on. The strike goes on aging under the new mood.
        layer->update(s.age - age, {});
        age = s.age;
        EXPECT_EQ(!sprites.bolt->isHidden(), s.bolt) << s.age;
        EXPECT_EQ(!sprites.flash->isHidden(), s.flash > 0) << s.age;
        if (s.flash > 0) {
            EXPECT_NEAR(sprites.flash->color().blue, s.flash, 1e-9) << s.age; // neutral: blue-white, blue = amount
        }
    }
}

TEST(WeatherLayer, AuroraAndFogGiveWayToTheWorldAndTheSky)
{
    for (bool allows : { true, false }) {
        Rig rig;
        auto layer = rig.layer();
        // The aurora is switched by a field of the finished layer, while the fog's owner is fixed
        // when the layer is made.
        layer->allowsAurora = allows;
        layer->set(ChatMood::excited, 1, true);
        layer->update(frame, {});
        for (const auto& band : layer->sprites().aurora)
            EXPECT_EQ(band->isHidden(), !allows);
    }
    for (bool skyOwnsFog : { false, true }) {
        Rig rig;
        auto layer = rig.layer(true, skyOwnsFog);
        layer->set(ChatMood::anxious, 1, true);
        layer->update(frame, {});
        EXPECT_EQ(visible(layer->pools().fogBanks), skyOwnsFog ? 0u : 5u);
    }
}

TEST(WeatherLayer, ParticlesMoveAndWrapOnTheFrameClock)
{
    Rig rig;
    auto layer = rig.layer();
    layer->set(ChatMood::angry, 1, true);
    const double hx = view.width / 2 + 3;
    const double hy = view.height / 2 + 3;
    for (int i = 0; i < 200; ++i) {
        // The camera rushes on by 40 points a frame, so the particles have to wrap again and again
        // to stay within the bounds.
        layer->update(frame, { 40.0 * i, 0 });
        for (const auto& drop : layer->pools().drops) {
            if (drop.node->isHidden())
                continue;
            EXPECT_LE(drop.y, hy + 20);
            EXPECT_GE(drop.y, -hy);
            EXPECT_LE(drop.x, hx);
        }
        for (const auto& flake : layer->pools().sleet) {
            EXPECT_LE(std::fabs(flake.x), hx);
            EXPECT_LE(std::fabs(flake.y), hy);
        }
    }
    // Under a 110-point wind only the fast, big flakes are stretched.
    for (const auto& flake : layer->pools().sleet) {
        if (flake.node->isHidden())
            continue;
        EXPECT_EQ(flake.node->xScale(), flake.speed > 1 ? 1.5 : 1);
        EXPECT_EQ(flake.node->yScale(), flake.speed > 1 ? 0.5 : 1);
    }
}

TEST(WeatherLayer, GlintsStayOnTheirWorldPointWhileTheCameraMoves)
{
    Rig rig;
    auto layer = rig.layer();
    layer->set(ChatMood::excited, 1, true);
    // Set before the run, in which every glint is born again and so draws its life at 0.9; a
    // short-lived one could end during the last step.
    rig.random.fraction = 0.9; // long lives
    run(*layer, 3.1, { 100, 50 });
    const auto& glint = layer->pools().glints[0];
    ASSERT_FALSE(glint.node->isHidden());
    Point before = glint.node->position();
    // The camera moves by (30, -10), so a point fixed in the world moves by (-30, 10) on the
    // screen.
    layer->update(0.001, { 130, 40 });
    EXPECT_EQ(glint.node->position(), (Point { before.x - 30, before.y + 10 }));
}

TEST(WeatherLayer, SplashesAreTwentyAtMost)
{
    Rig rig;
    auto layer = rig.layer();
    // Sad rain at full strength lands drops everywhere: never more than twenty splashes at once,
    // each gone after 0.16 s.
    layer->set(ChatMood::sad, 1, true);
    rig.random.fraction = 0; // every drop lands on its first frame
    layer->update(frame, {});
    EXPECT_EQ(visible(layer->pools().drops), 162u);
    // All 162 drops land at once, but there are only 20 splash nodes; a drop that finds none free
    // goes without.
    EXPECT_EQ(visible(layer->pools().splashes), 20u);
    layer->update(0.05, {});
    layer->update(0.05, {});
    EXPECT_EQ(visible(layer->pools().splashes), 20u);
    layer->update(0.05, {}); // 0.183 s old: all gone
    EXPECT_EQ(visible(layer->pools().splashes), 0u);
    // A splash that has run out can be taken from the next update on, not in the one that hides
    // it.
    layer->update(0.05, {}); // and taken again by the drops still landing
    EXPECT_EQ(visible(layer->pools().splashes), 20u);
}

}
}
