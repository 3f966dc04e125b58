/*
 * Runs whole skies against a small scene and checks the nodes they build and how these change from
 * frame to frame. A rig holds the scene, the camera, a scripted random source and a queued mood
 * feed; its attach queues the random values the sky will draw, then makes the sky with a fixed
 * clock and hangs it on the camera. The mood is asked during attach, so the first state can be
 * checked at once. After that the tests move time themselves by calling frame with a time in
 * seconds.
 */
#include "core/World/Sky/Sky.h"

#include "platform/stage/CameraNode.h"
#include "platform/stage/Scene.h"
#include "tests/support/ScriptedRandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>

namespace dioravel {
namespace {

constexpr SunTimes skyEquinox { 6.5, 18.5 };
constexpr double newMoon = 947182440;
constexpr double fullMoon = newMoon + 2551442.8768992 / 2;
constexpr Size view { 320, 180 };
constexpr Rect world { 0, 0, 1600, 1600 };

// Answers with the moods queued, then nothing.
struct QueuedFeed {
    // An entry may itself be empty: that poll then brings no news, just like one on an exhausted
    // queue.
    std::deque<std::optional<ChatMood>> answers;
    int polls = 0;

    std::optional<ChatMood> poll()
    {
        ++polls;
        if (answers.empty())
            return std::nullopt;
        std::optional<ChatMood> answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

// A scene with a camera, and the draws every sky makes when it is made.
struct SkyRig {
    SkyRig()
    {
        scene->addChild(camera);
        scene->camera = camera;
    }

    // The options come from the rig's fields at this moment, so a test sets tintStrength, pixel,
    // cloudHeight and weatherMood before the call. The values below are queued in the order the
    // sky draws them, and only for the parts asked for; a wrong order would hand a value to the
    // wrong draw.
    std::shared_ptr<Sky> attach(std::uint32_t parts, double hour, double date = fullMoon, std::optional<ChatMood> mood = {},
        std::vector<Sky::CloudArt> cloudArt = {})
    {
        if (parts & Sky::shootingStars)
            random.uniformGives(120); // the first countdown
        if (parts & Sky::clouds)
            random.uniformIntGives(0); // clear weather shows three clouds
        if (parts & Sky::twinkles)
            for (int i = 0; i < Sky::twinkleCount; ++i)
                random.uniformGives(0.5).uniformGives(0.8).uniformGives(0.5);
        if (parts & Sky::clouds)
            for (int i = 0; i < Sky::cloudSlots; ++i)
                random.uniformGives(0.5).uniformGives(cloudHeight);
        // The poll made during attach takes this answer, unless weatherMood gives a mood; an empty
        // one leaves the sky clear.
        feed->answers.push_back(mood);
        Sky::Options options;
        options.parts = parts;
        options.overlayZ = 50;
        options.camera = camera;
        options.tintStrength = tintStrength;
        options.pixel = pixel;
        options.cloudArt = std::move(cloudArt);
        if (parts & Sky::worldShadows)
            options.world = world;
        return Sky::attach(*camera, std::move(options),
            { std::make_shared<FixedSkyClock>(hour, skyEquinox, date), &random, [feed = feed] { return feed->poll(); },
                weatherMood });
    }

    // Declared first and so destroyed last: the scene and the camera, which still hold the sky, go
    // before the source that was handed to it as a bare pointer.
    ScriptedRandom random;
    std::shared_ptr<Scene> scene = std::make_shared<Scene>(view);
    std::shared_ptr<CameraNode> camera = std::make_shared<CameraNode>();
    std::shared_ptr<QueuedFeed> feed = std::make_shared<QueuedFeed>();
    std::function<std::optional<ChatMood>()> weatherMood;
    double tintStrength = 1;
    double pixel = 1;
    // Each cloud slot's draw of its height in the band, 0.6 up to 1.
    double cloudHeight = 0.6;
};

TEST(Sky, SwitchedOffBuildsNothingAndDrawsNothing)
{
    ScriptedRandom random;
    auto host = std::make_shared<Node>();
    Sky::Options options;
    options.enabled = false;
    options.parts = 255;
    // Nothing is queued on random: being switched off wins over the parts, before a single draw.
    EXPECT_EQ(Sky::attach(*host, options, { .clock = std::make_shared<FixedSkyClock>(12), .random = &random }), nullptr);
    EXPECT_TRUE(host->children().empty());
    EXPECT_EQ(random.drawn(), 0u);
}

TEST(Sky, PartsBuildOnlyWhatTheyName)
{
    struct Case {
        std::uint32_t parts;
        std::size_t skyChildren, overlayChildren, worldChildren;
    };
    // The 18 shadows follow from the world's area, 0.22 x 1600 x 1600 / 30720 = 18.3, as in the
    // SkyLook tests. Fog banks are not among them: in clear weather none are made.
    const Case cases[] = {
        { Sky::tint | Sky::worldShadows, 0, 2, 18 }, // the top-down world: veil, tint, shadows
        { Sky::twinkles | Sky::shootingStars, 2, 0, 0 }, // the side view: twinkle layer, shooter
        { 255, 5 + Sky::cloudSlots, 2, 18 }, // stars, twinkles, shooter, moon, sun, clouds
    };
    for (const Case& c : cases) {
        SkyRig rig;
        auto sky = rig.attach(c.parts, 12);
        ASSERT_TRUE(sky);
        EXPECT_EQ(rig.random.remaining(), 0u) << c.parts;
        EXPECT_EQ(sky->children().size(), c.skyChildren) << c.parts;
        EXPECT_EQ(sky->overlay()->children().size(), c.overlayChildren) << c.parts;
        EXPECT_EQ(sky->worldOverlay()->children().size(), c.worldChildren) << c.parts;
        EXPECT_EQ(sky->parent(), rig.camera.get());
        EXPECT_EQ(sky->overlay()->parent(), rig.camera.get());
        // Shadows on the world lie in the scene, under the overlay's depth.
        EXPECT_EQ(sky->worldOverlay()->parent(), rig.scene.get());
        EXPECT_EQ(sky->worldOverlay()->zPosition(), 50);
        for (const Node* node : { static_cast<Node*>(sky.get()), sky->overlay().get(), sky->worldOverlay().get() })
            EXPECT_EQ(node->contentLayer(), "effects");
        EXPECT_TRUE(sky->hasAction(Sky::stepKey));
    }
}

// A world given without a camera still shows its shadows: they go into the host's scene.
TEST(Sky, AWorldWithoutACameraKeepsItsShadowsInTheScene)
{
    ScriptedRandom random;
    auto scene = std::make_shared<Scene>(view);
    auto host = std::make_shared<Node>();
    // Without a camera in the options the host is the one way to the scene, so it has to be in it
    // before attach.
    scene->addChild(host);
    Sky::Options options;
    options.parts = Sky::worldShadows;
    options.world = world;
    auto sky = Sky::attach(*host, options, { .clock = std::make_shared<FixedSkyClock>(12), .random = &random });
    EXPECT_EQ(sky->worldOverlay()->parent(), scene.get());
    EXPECT_EQ(sky->shadowSprites().front()->parent(), sky->worldOverlay().get());
    EXPECT_EQ(random.drawn(), 0u) << "a sky without shooting stars or clouds draws nothing";
}

TEST(Sky, BodiesFollowTheHourAndTheMoonItsPhase)
{
    // The view as the camera sees it, with its middle at 0, 0: it reaches from -160 to 160 across
    // and from -90 to 90 up.
    const Rect band { -160, -90, 320, 180 };
    struct Case {
        double hour, date;
        bool sunShown, moonShown;
        double t; // of the body shown
    };
    // At new moon the moon is hidden although it stands at 0.375 of its arc; it is still placed
    // there, which the last case checks.
    const Case cases[] = {
        { 12.5, fullMoon, true, false, 0.5 },
        { 5, fullMoon, false, true, (5 - 18.5 + 24) / 12 },
        { 23, fullMoon, false, true, 0.375 },
        { 23, newMoon, false, false, 0.375 },
    };
    for (const Case& c : cases) {
        SkyRig rig;
        auto sky = rig.attach(Sky::sun | Sky::moon, c.hour, c.date);
        EXPECT_EQ(!sky->sunSprite().isHidden(), c.sunShown) << c.hour;
        EXPECT_EQ(!sky->moonSprite().isHidden(), c.moonShown) << c.hour;
        const SpriteNode& body = c.sunShown ? sky->sunSprite() : sky->moonSprite();
        EXPECT_EQ(body.position(), SkyLook::arcPoint(c.t, band, 1)) << c.hour;
    }
}

TEST(Sky, StarsFadeWithTheNightAndTheWeather)
{
    struct Case {
        double hour;
        std::optional<ChatMood> mood;
        double alpha;
    };
    const Case cases[] = {
        { 23, ChatMood::calm, 0.545 },
        { 23, std::nullopt, 1 },
        { 23, ChatMood::angry, 0 },
        { 12, std::nullopt, 0 },
    };
    for (const Case& c : cases) {
        SkyRig rig;
        auto sky = rig.attach(Sky::stars | Sky::twinkles, c.hour, fullMoon, c.mood);
        bool shown = c.alpha >= 0.01;
        EXPECT_NEAR(sky->starField().alpha(), c.alpha, 1e-9) << c.hour;
        EXPECT_EQ(!sky->starField().isHidden(), shown) << c.hour;
        EXPECT_NEAR(sky->twinkleLayer().alpha(), c.alpha, 1e-9) << c.hour;
        // Hidden twinkles do not run their actions.
        EXPECT_EQ(sky->twinkleLayer().speed, shown ? 1 : 0) << c.hour;
    }
    SkyRig rig;
    auto sky = rig.attach(Sky::stars, 23);
    EXPECT_EQ(sky->starField().size(), view);
    EXPECT_EQ(sky->starField().texture()->size(), view);
}

// The moon's dark part is faint earthshine over what lies behind it: no star of the field and no
// twinkle shows within its disc, all night long; the stars elsewhere are where they always are.
TEST(Sky, NoStarShowsThroughTheMoon)
{
    const Rect band { -160, -90, 320, 180 };
    int coveredStars = 0;
    // Steps through the night from a quarter of an hour after sunset to half an hour before
    // sunrise. The hours run on past 24, and fmod brings them back: 30 becomes 6.
    for (double hour = 18.75; hour < 30.25; hour += 0.25) {
        SkyRig rig;
        // An eighth of a month after new moon the moon is a crescent, so a large part of its disc
        // is dark.
        auto sky = rig.attach(Sky::stars | Sky::twinkles | Sky::moon, std::fmod(hour, 24), newMoon + 2551442.8768992 / 8);
        const SpriteNode& moon = sky->moonSprite();
        if (moon.isHidden())
            continue;
        SCOPED_TRACE(hour);
        const double radius = moon.size().width / 2;
        auto behindMoon = [&](double x, double y, double reach) { return std::hypot(x - moon.position().x, y - moon.position().y) <= radius + reach; };
        const Image field = sky->starField().texture()->image();
        // The same field drawn without a moon, to tell a covered star from a place that never had
        // one.
        const Canvas all = SkyTextures::stars(field.width, field.height);
        for (int r = 0; r < field.height; ++r) {
            for (int c = 0; c < field.width; ++c) {
                const bool star = field.pixel(c, r)[3] != 0;
                const bool drawn = all.get(c, r).a != 0;
                // Row 0 is the top of the picture while y grows upward, and 0.5 aims at the
                // texel's middle: row 0 of 180 lies at -90 + 180 - 0.5 = 89.5.
                if (behindMoon(band.x + c + 0.5, band.y + field.height - r - 0.5, 0)) {
                    EXPECT_FALSE(star) << c << ", " << r;
                    coveredStars += drawn;
                } else {
                    EXPECT_EQ(star, drawn) << c << ", " << r;
                }
            }
        }
        for (const auto& twinkle : sky->twinkleLayer().children())
            EXPECT_EQ(twinkle->isHidden(), behindMoon(twinkle->position().x, twinkle->position().y, 1.5));
    }
    // Without this the test would pass even if the moon never met a star.
    EXPECT_GT(coveredStars, 0) << "the moon crossed some stars";
}

// A high cloud stays whole: its top never passes the top of the band, however large the art pixel.
TEST(Sky, HighCloudsStayBelowTheTop)
{
    for (double pixel : { 1.0, 3.0, 4.5 }) {
        SCOPED_TRACE(pixel);
        SkyRig rig;
        rig.pixel = pixel;
        rig.cloudHeight = 0.999;
        auto sky = rig.attach(Sky::clouds, 12);
        for (int frame = 1; frame <= 30; ++frame)
            sky->frame(frame / 30.0);
        int shown = 0;
        for (const SpriteNode* cloud : sky->cloudSprites()) {
            if (cloud->isHidden())
                continue;
            ++shown;
            // The position is the cloud's middle and its size is counted in art pixels, so half
            // the scaled height is added; the band's top is at 180 / 2 = 90.
            EXPECT_LE(cloud->position().y + cloud->size().height * pixel / 2, view.height / 2);
        }
        EXPECT_GT(shown, 0);
    }
}

// A world's own cloud pictures show by the time of day as painted, greyed only by the weather;
// the sky's drawn clouds are filled with the time of day's colour.
TEST(Sky, AWorldsOwnCloudsShowByTheTimeOfDay)
{
    auto picture = [](std::uint8_t shade) { return Texture::make(Image { 2, 1, std::vector<std::uint8_t>(8, shade) }, Filtering::nearest); };
    const Sky::CloudArt art { picture(200), picture(150), picture(60) };
    struct Case {
        const char* name;
        double hour;
        std::optional<ChatMood> mood;
        int phase;
        bool greyed;
    };
    // The phase picks from the three pictures above: 0 by day, 1 at sunset, 2 at night. A storm at
    // noon keeps the day picture and greys it by a blend above 0 but below 1, so the painting
    // still shows.
    const Case cases[] = {
        { "noon", 12, std::nullopt, 0, false },
        { "sunset", 18.5, std::nullopt, 1, false },
        { "midnight", 0, std::nullopt, 2, false },
        { "a storm at noon", 12, ChatMood::angry, 0, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SkyRig rig;
        auto sky = rig.attach(Sky::clouds, c.hour, fullMoon, c.mood, { art });
        for (const SpriteNode* cloud : sky->cloudSprites()) {
            EXPECT_EQ(cloud->texture(), art[std::size_t(c.phase)]);
            EXPECT_EQ(cloud->colorBlendFactor() > 0, c.greyed);
            EXPECT_LT(cloud->colorBlendFactor(), 1);
        }
    }
    SkyRig rig;
    auto drawn = rig.attach(Sky::clouds, 12);
    for (const SpriteNode* cloud : drawn->cloudSprites())
        EXPECT_EQ(cloud->colorBlendFactor(), 1);
}

TEST(Sky, ALateFrameStepsAQuarterSecondAndAQuietFeedKeepsTheTarget)
{
    SkyRig rig;
    auto sky = rig.attach(Sky::tint, 12);
    // Replaced after attach, whose own poll has already used up the rig's first answer.
    rig.feed->answers = { ChatMood::angry };
    sky->frame(0); // the first frame polls
    EXPECT_EQ(sky->target(), SkyConditions::of(ChatMood::angry));
    // The first frame has no time behind it, so the target changes while the conditions stay.
    EXPECT_EQ(sky->conditions().overcast, 0);
    sky->frame(2);
    // The jump from 0 to 2 seconds is stepped as 0.25, and easing covers 0.25 / 3 of the way to an
    // overcast of 1.
    EXPECT_NEAR(sky->conditions().overcast, 0.25 / 3, 1e-12);
    for (double t = 2.25; t <= 6; t += 0.25)
        sky->frame(t);
    // The late frame counts as 0.25 seconds and the 16 after it add 4, so 4.25 seconds have been
    // stepped. That makes two more polls after those of attach and frame(0); by the times passed
    // to frame there would be three more, at 2, 4 and 6.
    EXPECT_EQ(rig.feed->polls, 4); // at start, and every two seconds
    EXPECT_EQ(sky->target(), SkyConditions::of(ChatMood::angry));
}

TEST(Sky, TheTintDarkensTheNightUnlessItsStrengthIsNought)
{
    struct Case {
        double hour, strength;
        bool shown;
    };
    const Case cases[] = { { 23, 1, true }, { 23, 0, false }, { 12, 1, false } };
    for (const Case& c : cases) {
        SkyRig rig;
        rig.tintStrength = c.strength;
        auto sky = rig.attach(Sky::tint, c.hour);
        EXPECT_EQ(!sky->tintSprite().isHidden(), c.shown) << c.hour << " " << c.strength;
        EXPECT_EQ(sky->tintSprite().blendMode(), BlendMode::multiply);
        // It covers the view, with a margin.
        EXPECT_EQ(sky->tintSprite().size(), (Size { view.width + 4, view.height + 4 }));
        EXPECT_EQ(sky->tintSprite().position(), (Point { 0, 0 }));
    }
    SkyRig calm;
    auto sky = calm.attach(Sky::tint, 12, fullMoon, ChatMood::calm);
    EXPECT_FALSE(sky->veil().isHidden());
    // At noon the veil comes from the calm weather alone: 0.12 x 0.55 = 0.066.
    EXPECT_NEAR(sky->veil().alpha(), 0.066, 1e-12);
}

TEST(Sky, ShadowsStepWholeTexelsAndMoveAgainstTheCamera)
{
    SkyRig rig;
    auto sky = rig.attach(Sky::tint | Sky::worldShadows, 12);
    sky->frame(0);
    std::vector<Point> before;
    for (const SpriteNode* shadow : sky->shadowSprites())
        before.push_back(shadow->position());
    // A second of frames: each shadow goes right by its speed (8 to 15 art pixels) and down by 2,
    // a whole texel of its picture (2 points) at a time, so it damages the picture only when it
    // steps into the next one; over the world it steps down only as it steps across.
    std::vector<Point> last = before;
    for (int frame = 1; frame <= 30; ++frame) {
        sky->frame(frame / 30.0);
        for (std::size_t i = 0; i < last.size(); ++i) {
            Point now = sky->shadowSprites()[i]->position();
            if (now.y != last[i].y) {
                EXPECT_NE(now.x, last[i].x) << "shadow " << i << ", frame " << frame;
            }
            last[i] = now;
        }
    }
    for (std::size_t i = 0; i < before.size(); ++i) {
        Point now = sky->shadowSprites()[i]->position();
        EXPECT_EQ(now.x, 2 * std::round(now.x / 2)) << i;
        EXPECT_EQ(now.y, 2 * std::round(now.y / 2)) << i;
        // Five speeds in turn, from 8 up to 8 + 1.75 x 4 = 15. Snapping can shift a position by up
        // to a texel, hence the tolerance of 2.
        double speed = 8 + 1.75 * double(i % 5);
        EXPECT_LE(std::abs(now.x - before[i].x - speed), 2) << i;
        EXPECT_LE(std::abs(now.y - before[i].y + 2), 2) << i;
    }
    EXPECT_NEAR(sky->shadowSprites()[0]->alpha(), 0.22, 1e-12);
    EXPECT_EQ(sky->shadowSprites()[0]->xScale(), 2);

    // Without a world the shadows lie in the view and slide against the camera.
    SkyRig viewOnly;
    Sky::Options options;
    options.parts = Sky::worldShadows;
    options.camera = viewOnly.camera;
    auto floating = Sky::attach(*viewOnly.camera, options,
        { .clock = std::make_shared<FixedSkyClock>(12), .random = &viewOnly.random });
    // Five is the least count, which SkyLook's driftCount also gives in its tests when there is no
    // world.
    ASSERT_EQ(floating->shadowSprites().size(), 5u);
    floating->frame(0);
    Point start = floating->shadowSprites()[0]->position();
    viewOnly.camera->setPosition({ viewOnly.camera->position().x + 10, viewOnly.camera->position().y });
    // The same time again, so nothing drifts and the change is the camera's move alone: 10 to the
    // right puts the shadow 10 to the left.
    floating->frame(0);
    EXPECT_EQ(floating->shadowSprites()[0]->position().x, start.x - 10);
}

TEST(Sky, FogBanksComeWithTheWeathersFogAndStay)
{
    SkyRig rig;
    auto sky = rig.attach(Sky::worldShadows, 12, fullMoon, ChatMood::anxious);
    sky->frame(0);
    ASSERT_FALSE(sky->fogBankSprites().empty());
    EXPECT_NEAR(sky->fogBankSprites()[0]->alpha(), 0.8 * 0.7, 1e-12);
    rig.feed->answers = { ChatMood::happy };
    // A minute lets the sky poll the new mood and ease its fog away. The banks are then hidden but
    // stay in the overlay.
    for (double t = 0; t < 60; t += 0.25)
        sky->frame(t);
    EXPECT_TRUE(sky->fogBankSprites()[0]->isHidden());
    EXPECT_EQ(sky->fogBankSprites()[0]->parent(), sky->worldOverlay().get());

    SkyRig clear;
    auto without = clear.attach(Sky::worldShadows, 12);
    without->frame(0);
    EXPECT_TRUE(without->fogBankSprites().empty());
}

TEST(Sky, AShootingStarFliesOnAClearNight)
{
    SkyRig rig;
    auto sky = rig.attach(Sky::shootingStars, 23);
    // Queued after attach, which has already drawn the first countdown of 120: 700 is the next
    // one, and the values after it belong to the flight.
    rig.random.uniformGives(700).uniformGives(0.5).uniformGives(0.8).uniformGives(0.2);
    sky->frame(0);
    double t = 0;
    // A star shows by the shooter's actions, and the limit of 200 ends the loop if none comes.
    // Steps of 0.25 are taken in full, so the countdown runs out at about 120.
    while (!sky->shooter().hasActions() && t < 200)
        sky->frame(t += 0.25);
    EXPECT_NEAR(t, 120, 0.25);
    EXPECT_EQ(rig.random.remaining(), 0u);
    // 0.5 of the 320 across is 160, and 0.8 of the 180 up is 144.
    EXPECT_EQ(sky->shooter().position(), (Point { -160 + 160, -90 + 144 }));
    EXPECT_EQ(sky->shooter().alpha(), 0);
}

TEST(Sky, AScenesWeatherGivesTheMoodEveryFrameAndTheFileOnlyWithoutIt)
{
    SkyRig rig;
    std::optional<ChatMood> weather = ChatMood::anxious;
    // Captured by reference, so that the changes to weather below reach the sky at its next frame.
    rig.weatherMood = [&weather] { return weather; };
    auto sky = rig.attach(Sky::tint, 12, fullMoon, ChatMood::happy);
    EXPECT_EQ(sky->target(), SkyConditions::of(ChatMood::anxious));
    weather = ChatMood::angry;
    sky->frame(0.1);
    EXPECT_EQ(sky->target(), SkyConditions::of(ChatMood::angry));
    // Neither attach nor the frame asked the file: the happy answer queued by the rig is still
    // unread.
    EXPECT_EQ(rig.feed->polls, 0);
    // The weather is gone: the sky asks the mood file itself.
    weather.reset();
    rig.feed->answers = { ChatMood::calm };
    // The feed is asked in the very first frame without a scene mood, not after a wait of two
    // seconds.
    sky->frame(0.2);
    EXPECT_EQ(sky->target(), SkyConditions::of(ChatMood::calm));
    EXPECT_EQ(rig.feed->polls, 1);
}

}
}
