#include "core/HalfWorld/Scene/HalfWorldScene.h"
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
    return std::ranges::count_if(parent.children(), [z](const auto& child) { return child->zPosition == z; });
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
        scene.presetCharacters = std::vector<Hero> { Hero::wanderer() };
        scene.didMove();
        EXPECT_EQ(countAt(scene, lavaGlowZ) > 0, c.lavaGlows);
        EXPECT_EQ(countAt(*scene.cam, moteZ), c.motes);
        EXPECT_EQ(countAt(scene, sparkleZ), c.sparkles);
    }
}

}
