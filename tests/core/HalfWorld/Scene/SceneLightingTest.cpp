#include "core/HalfWorld/Scene/HalfWorldScene.h"
#include "core/HalfWorld/Scene/NightLights.h"
#include "core/World/SkyClock.h"
#include "platform/stage/Renderer.h"
#include "tests/core/HalfWorld/Scene/PlainTheme.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace dioravel;

namespace {

constexpr double sparkleZ = -4500;
constexpr double lavaGlowZ = -4000;
constexpr double moteZ = 24000;

std::ptrdiff_t countAt(const Node& parent, double z)
{
    return std::ranges::count_if(parent.children(), [z](const auto& child) { return child->zPosition() == z; });
}

// A small lava world with a pool of lava and the wanderer, shared as a presented scene is: its
// children's actions run only then.
std::shared_ptr<HalfWorldScene> lavaScene(HalfWorldSettings settings = {})
{
    Theme theme = test::plainTheme();
    theme.spec.liquid = "lava";
    theme.spec.sea = WorldSpec::SeaSide::none;
    theme.spec.frozenSea = false;
    auto map = std::make_shared<WorldMap>(theme, 16, 40, 30);
    map->fill(10, 8, 12, 10, Tile::water);
    map->spawn = { 40, 40 };
    auto scene = std::make_shared<HalfWorldScene>(Size { 160, 120 }, theme, map, std::move(settings));
    scene->avatar().presetCharacters = std::vector<Hero> { Hero::wanderer() };
    scene->didMove();
    return scene;
}

// The ground's judgement of the liquid, not the world spec's word alone, decides lava glows, the
// lava look (34 motes) and whether open water sparkles.
TEST(SceneLight, TheJudgedLiquidDecidesLavaGlowsMotesAndSparkles)
{
    struct Case {
        const char* name;
        std::optional<std::string> liquid;
        std::optional<std::string> prompt;
        WorldSpec::SeaSide sea;
        bool snow;
        bool frozenSea;
        bool lavaGlows;
        int motes;
        int sparkles;
    };
    const Case cases[] = {
        { "spoken lava", "lava", std::nullopt, WorldSpec::SeaSide::none, false, false, true, 34, 0 },
        { "magma in the prompt", std::nullopt, "a magma field", WorldSpec::SeaSide::none, false, false, true, 34, 0 },
        { "frozen lava sea", "lava", std::nullopt, WorldSpec::SeaSide::none, false, true, false, 34, 0 },
        { "a sea side", std::nullopt, std::nullopt, WorldSpec::SeaSide::west, false, false, false, 0, 70 },
        { "snow freezes the water", std::nullopt, std::nullopt, WorldSpec::SeaSide::none, true, false, false, 0, 0 },
        { "spoken swamp", "swamp", std::nullopt, WorldSpec::SeaSide::none, false, false, false, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Theme theme = test::plainTheme(); // the snow mood: no motes of its own
        theme.spec.snow = c.snow;
        theme.spec.frozenSea = c.frozenSea;
        theme.spec.liquid = c.liquid;
        theme.spec.prompt = c.prompt;
        theme.spec.sea = c.sea;
        auto map = std::make_shared<WorldMap>(theme, 16, 40, 30);
        map->fill(10, 8, 12, 10, Tile::water); // 80 open-water tiles
        map->spawn = { 40, 40 };
        HalfWorldScene scene({ 160, 120 }, theme, map);
        scene.avatar().presetCharacters = std::vector<Hero> { Hero::wanderer() };
        scene.didMove();
        // Counted by their night lights: a snowy world's snowman casts a pool of its own.
        EXPECT_EQ(countAt(*scene.lighting().nightLights().layer(), 0) > 0, c.lavaGlows);
        EXPECT_EQ(countAt(*scene.sceneCamera().node, moteZ), c.motes);
        EXPECT_EQ(countAt(scene, sparkleZ), c.sparkles);
    }
}

}

// The lights over the tint follow the sky's darkness: none by day, as bright as the night is dark
// after it; lava shores get theirs whatever the world's light mood.
TEST(SceneLight, NightLightsFollowTheSkyOverItsTint)
{
    struct Case {
        const char* name;
        double hour;
        bool shown;
    };
    for (const Case& c : { Case { "noon", 13, false }, Case { "midnight", 0, true } }) {
        SCOPED_TRACE(c.name);
        HalfWorldSettings settings;
        settings.clock = std::make_shared<FixedSkyClock>(c.hour);
        auto scene = lavaScene(settings);
        scene->step(1);
        ASSERT_TRUE(scene->sky);
        const Node& layer = *scene->lighting().nightLights().layer();
        EXPECT_GT(layer.zPosition(), scene->sky->overlay()->zPosition());
        EXPECT_GT(countAt(layer, 0), 0);
        EXPECT_EQ(countAt(layer, 0), countAt(*scene, lavaGlowZ));
        EXPECT_EQ(!layer.isHidden(), c.shown);
        EXPECT_NEAR(layer.alpha(), c.shown ? scene->sky->night() : 0, 1.0 / 255);
    }
}

// A lamp lights the ground around its foot at night and not by day: the pool it casts raises the
// ground's red by much more at 23:00 than at noon (by day it does not show at all). Measured where
// the pool is brightest, against the same frame drawn without the pool.
TEST(SceneLight, LampPoolsLightTheGroundByNightOnly)
{
    struct Case {
        const char* name;
        double hour;
        int least;
        int most;
    };
    for (const Case& c : { Case { "noon", 12, 0, 0 }, Case { "night", 23, 120, 255 } }) {
        SCOPED_TRACE(c.name);
        Theme theme = test::plainTheme();
        theme.spec.liquid = "lava";
        theme.spec.sea = WorldSpec::SeaSide::none;
        theme.spec.frozenSea = false;
        theme.spec.features = std::vector<WorldSpec::Feature> { { WorldSpec::Feature::Kind::streetlamp, 2 } };
        auto map = std::make_shared<WorldMap>(theme, 16, 30, 20);
        map->fill(1, 1, 4, 4, Tile::water);
        map->spawn = { 240, 160 };
        HalfWorldSettings settings;
        settings.clock = std::make_shared<FixedSkyClock>(c.hour);
        auto scene = std::make_shared<HalfWorldScene>(Size { 480, 320 }, theme, map, settings);
        scene->avatar().presetCharacters = std::vector<Hero> { Hero::wanderer() };
        scene->didMove();
        scene->step(1);
        constexpr double poolWidth = 57; // a pool's glow of radius 28
        std::vector<Node*> pools;
        auto findPools = [&](auto& self, const Node& parent) -> void {
            for (const auto& child : parent.children()) {
                auto* sprite = dynamic_cast<SpriteNode*>(child.get());
                if (sprite && sprite->blendMode() == BlendMode::add && sprite->size().width == poolWidth)
                    pools.push_back(sprite);
                self(self, *child);
            }
        };
        findPools(findPools, *scene);
        ASSERT_FALSE(pools.empty());
        Result<Image> lit = Renderer().render(*scene, 480, 320, 1);
        for (Node* pool : pools)
            pool->setHidden(true);
        Result<Image> unlit = Renderer().render(*scene, 480, 320, 1);
        ASSERT_TRUE(lit && unlit);
        int raised = 0;
        for (int y = 0; y < lit->height; ++y)
            for (int x = 0; x < lit->width; ++x)
                raised = std::max(raised, int(lit->pixel(x, y)[0]) - int(unlit->pixel(x, y)[0]));
        EXPECT_GE(raised, c.least) << raised;
        EXPECT_LE(raised, c.most);
    }
}

// Lava glows flicker over their whole range, but in steps of six 255ths held for several
// frames, so that a glow is not drawn again for a change of about a level on every other frame.
TEST(SceneLight, LavaGlowsFlickerInStepsOfAFewLevels)
{
    auto scene = lavaScene();
    std::vector<const Node*> glows;
    for (const auto& child : scene->children()) {
        if (child->zPosition() == lavaGlowZ)
            glows.push_back(child.get());
    }
    ASSERT_FALSE(glows.empty());
    constexpr int frames = 300; // ten seconds
    constexpr double step = 6.0 / 255;
    std::vector<double> low(glows.size(), 1), high(glows.size(), 0), last(glows.size(), -1);
    std::vector<int> changes(glows.size(), 0);
    for (int f = 1; f <= frames; ++f) {
        scene->step(f / 30.0);
        for (std::size_t i = 0; i < glows.size(); ++i) {
            double alpha = glows[i]->alpha();
            EXPECT_NEAR(alpha / step, std::round(alpha / step), 1e-9) << "glow " << i << ", frame " << f;
            low[i] = std::min(low[i], alpha);
            high[i] = std::max(high[i], alpha);
            changes[i] += f > 1 && alpha != last[i];
            last[i] = alpha;
        }
    }
    for (std::size_t i = 0; i < glows.size(); ++i) {
        SCOPED_TRACE("glow " + std::to_string(i));
        EXPECT_NEAR(low[i], 0.22, step);
        EXPECT_NEAR(high[i], 0.34, step);
        // 0.22 and 0.34 round to steps five apart; each way takes 1.25 to 2.25 s.
        EXPECT_LE(changes[i], 5 * 10 / 1.25 + 1);
        EXPECT_GE(changes[i], 5 * 10 / 2.25 - 2);
    }
}

// Motes fade in and out in steps of twelve 255ths, each held for a few frames where the fade is
// steepest, rather than changing by up to six levels on every frame; they still reach their
// brightness.
TEST(SceneLight, MotesFadeInStepsOfSeveralLevels)
{
    auto scene = lavaScene();
    std::vector<const Node*> motes;
    for (const auto& child : scene->sceneCamera().node->children()) {
        if (child->zPosition() == moteZ)
            motes.push_back(child.get());
    }
    ASSERT_EQ(motes.size(), 34u);
    constexpr int frames = 300; // ten seconds
    constexpr double step = 12.0 / 255;
    std::vector<double> high(motes.size(), 0), last(motes.size(), -1);
    std::vector<int> changes(motes.size(), 0);
    for (int f = 1; f <= frames; ++f) {
        scene->step(f / 30.0);
        for (std::size_t i = 0; i < motes.size(); ++i) {
            double alpha = motes[i]->alpha();
            EXPECT_NEAR(alpha / step, std::round(alpha / step), 1e-9) << "mote " << i << ", frame " << f;
            high[i] = std::max(high[i], alpha);
            changes[i] += f > 1 && alpha != last[i];
            last[i] = alpha;
        }
    }
    int shown = 0;
    for (std::size_t i = 0; i < motes.size(); ++i) {
        SCOPED_TRACE("mote " + std::to_string(i));
        // A fade of four seconds at the least, up to 0.9 and down, is 38 steps.
        EXPECT_LE(changes[i], 38 * (10 / 4 + 1));
        shown += high[i] > 0.9 - step;
    }
    // Each waits at most four seconds, then is brightest half a fade of at most eight later.
    EXPECT_EQ(shown, int(motes.size()));
}

// Glints on open water brighten in three steps and dim in three, as a drawn sparkle does, rather
// than changing on every frame of their fades; each reaches its brightness.
TEST(SceneLight, GlintsOnTheWaterStepInThirds)
{
    Theme theme = test::plainTheme();
    theme.spec.snow = false;
    theme.spec.frozenSea = false;
    theme.spec.sea = WorldSpec::SeaSide::west;
    auto map = std::make_shared<WorldMap>(theme, 16, 40, 30);
    map->fill(10, 8, 12, 10, Tile::water);
    map->spawn = { 40, 40 };
    auto scene = std::make_shared<HalfWorldScene>(Size { 160, 120 }, theme, map);
    scene->avatar().presetCharacters = std::vector<Hero> { Hero::wanderer() };
    scene->didMove();
    std::vector<const Node*> glints;
    for (const auto& child : scene->children()) {
        if (child->zPosition() == sparkleZ)
            glints.push_back(child.get());
    }
    ASSERT_EQ(glints.size(), 70u);
    constexpr int frames = 300; // ten seconds
    constexpr double step = 0.3;
    std::vector<double> high(glints.size(), 0), last(glints.size(), 0);
    std::vector<int> changes(glints.size(), 0);
    for (int f = 1; f <= frames; ++f) {
        scene->step(f / 30.0);
        for (std::size_t i = 0; i < glints.size(); ++i) {
            double alpha = glints[i]->alpha();
            EXPECT_NEAR(alpha / step, std::round(alpha / step), 1e-9) << "glint " << i << ", frame " << f;
            high[i] = std::max(high[i], alpha);
            changes[i] += alpha != last[i];
            last[i] = alpha;
        }
    }
    for (std::size_t i = 0; i < glints.size(); ++i) {
        SCOPED_TRACE("glint " + std::to_string(i));
        // Six changes a glint, which takes 0.9 s at the least with its wait.
        EXPECT_LE(changes[i], 6 * (10 / 0.9 + 1));
        EXPECT_NEAR(high[i], 0.9, 1e-9);
    }
}

// A prop lights the night at its glow points, or at its lit panes found by colour where it has
// none and the world asks for the scan, and always at its window panes; y runs up in the scene.
TEST(SceneLight, NightLightsSitOnAPropsLightPoints)
{
    constexpr RGBA lit { 255, 220, 90, 255 };
    constexpr RGBA sunlitWood { 214, 178, 134, 255 };
    struct Case {
        const char* name;
        RGBA patch; // a 2 x 2 patch at (2, 2)
        std::vector<PropArt::Point> glow;
        std::vector<PropArt::Point> panes;
        bool scan;
        std::vector<Point> lights;
    };
    const Case cases[] = {
        { "glow list", lit, { { 8, 1 } }, {}, false, { { 100, 110 } } },
        { "glow list wins over the scan", lit, { { 8, 1 } }, {}, true, { { 100, 110 } } },
        { "lit pane found by the scan", lit, {}, {}, true, { { 94, 109 } } },
        { "sunlit wood is no light", sunlitWood, {}, {}, true, {} },
        { "no scan, no glow", lit, {}, {}, false, {} },
        { "window panes always", lit, {}, { { 5, 6 } }, false, { { 97, 105 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto canvas = std::make_shared<Canvas>(16, 16);
        for (int y = 2; y < 4; ++y)
            for (int x = 2; x < 4; ++x)
                canvas->set(x, y, c.patch);
        Node scene;
        NightLights lights(scene, { 1, 0.8f, 0.4f }, [] { return 1.0; });
        PropArt art(canvas, 8, 15, { 0, 0, 4, 2 }, { 0, 0 });
        art.glow = c.glow;
        art.nightGlow = c.panes;
        lights.addProp(art, 100, 20, 116, c.scan);
        std::vector<Point> seen;
        for (const auto& child : lights.layer()->children())
            seen.push_back(child->position());
        EXPECT_EQ(seen, c.lights);
    }
}
