/*
 * Checks which kind of liquid a world gets. An explicit liquid is taken first, with still water
 * freezing in the cold; otherwise ordered rules judge the biome, words, colours, snow, sea side
 * and the water along the map's border. Judged answers are remembered, and a running counter tells
 * a fresh judgement from a remembered one. That counter and the memo outlive a single test, so the
 * tests compare counts before and after a call and give their worlds ids of their own.
 */
#include "core/HalfWorld/Judgement/Liquids.h"
#include "core/HalfWorld/Foundation/Theme.h"
#include "core/HalfWorld/MapGen/WorldMap.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

using namespace dioravel;

namespace {

// The texts that the word rules search; whatever a test leaves out stays empty and cannot trigger
// a rule.
struct Words {
    std::string prompt;
    std::string name;
    std::optional<std::string> skeleton;
};

WorldSpec specWith(const std::string& id, Words words = {})
{
    WorldSpec spec;
    spec.id = id;
    spec.prompt = words.prompt;
    spec.name = words.name;
    spec.skeleton = words.skeleton;
    return spec;
}

void setBiome(WorldSpec& spec, std::string biome)
{
    // Puts a fresh plan in place before setting the biome, so any earlier plan of the spec is
    // lost.
    spec.plan = LayoutPlan {};
    spec.plan->biome = std::move(biome);
}

// A field of lower tiles with water tiles along the top row, clear of the corners.
WorldMap mapWithTopWater(const WorldSpec& spec, int waterTiles)
{
    // The map is 20 tiles wide and the water starts at column 1, so up to 18 tiles stay clear of
    // the corners and each counts once as border water.
    WorldMap map(Theme { spec }, 16, 20, 10);
    for (int c = 1; c <= waterTiles; ++c)
        map.tiles[0][std::size_t(c)] = Tile::water;
    return map;
}

}

TEST(LiquidKind, ExplicitLiquidFreezesOnlyStillWater)
{
    // Either snow or a frozen sea is enough to turn pond and swamp into ice, while sea and lava
    // keep their kind even in the cold. Names are matched with their case, so "Pond" is not an
    // explicit liquid.
    struct Case {
        std::string liquid;
        bool snow;
        bool frozenSea;
        Liquids::Kind expected;
    } cases[] = {
        { "pond", true, false, Liquids::Kind::ice },
        { "swamp", false, true, Liquids::Kind::ice },
        { "sea", true, false, Liquids::Kind::sea },
        { "lava", true, true, Liquids::Kind::lava },
        { "pond", false, false, Liquids::Kind::pond },
        { "Pond", false, false, Liquids::Kind::pond }, // not a kind: judged, and no map gives pond
        { "Lava", true, false, Liquids::Kind::ice }, // judged: snow gives ice
    };
    int i = 0;
    for (const Case& c : cases) {
        WorldSpec spec = specWith("explicit-" + std::to_string(i++));
        spec.liquid = c.liquid;
        spec.snow = c.snow;
        spec.frozenSea = c.frozenSea;
        EXPECT_EQ(Liquids::kind(spec, 0), c.expected) << c.liquid;
    }
}

TEST(LiquidKind, ThirteenRulesInOrder)
{
    using K = Liquids::Kind;
    // Several cases meet two rules at once and so fix their order: volcanic wins over snow, snow
    // over swamp, and a river over an open border. Words match inside longer words and regardless
    // of case, as "sea" does in "Season". The border counts as open from 12 water tiles; 11 are
    // too few.
    struct Case {
        const char* what;
        void (*edit)(WorldSpec&);
        int borderWaterTiles; // -1: no map
        K expected;
    } cases[] = {
        { "volcanic biome beats snow", [](WorldSpec& s) { setBiome(s, "volcanic"); s.snow = true; }, -1, K::lava },
        { "molten in the skeleton name", [](WorldSpec& s) { s.skeleton = "moltenPass"; }, -1, K::lava },
        { "red sea colour", [](WorldSpec& s) { s.palette.sea = { 200, 120, 100, 255 }; }, -1, K::lava },
        { "sea colour just short of red", [](WorldSpec& s) { s.palette.sea = { 200, 140, 100, 255 }; }, -1, K::pond },
        { "snowy swamp biome", [](WorldSpec& s) { setBiome(s, "swamp"); s.snow = true; }, -1, K::ice },
        { "frozen sea", [](WorldSpec& s) { s.frozenSea = true; }, -1, K::ice },
        { "swamp biome", [](WorldSpec& s) { setBiome(s, "swamp"); }, -1, K::swamp },
        { "fence has fen", [](WorldSpec& s) { s.prompt = "a garden fence"; }, -1, K::swamp },
        { "sea side", [](WorldSpec& s) { s.sea = WorldSpec::SeaSide::east; }, -1, K::sea },
        { "beach biome", [](WorldSpec& s) { setBiome(s, "beach"); }, -1, K::sea },
        { "season has sea", [](WorldSpec& s) { s.prompt = "Harvest Season"; }, -1, K::sea },
        { "portal has port", [](WorldSpec& s) { s.name = "portal"; }, -1, K::sea },
        { "no map", [](WorldSpec&) {}, -1, K::pond },
        { "open border with a river", [](WorldSpec& s) { s.prompt = "a river town"; }, 12, K::pond },
        { "open border", [](WorldSpec&) {}, 12, K::sea },
        { "border just short", [](WorldSpec&) {}, 11, K::pond },
    };
    int i = 0;
    for (const Case& c : cases) {
        WorldSpec spec = specWith("rules-" + std::to_string(i++));
        c.edit(spec);
        if (c.borderWaterTiles < 0) {
            // Having no map is expressed as a border without water.
            EXPECT_EQ(Liquids::kind(spec, 0), c.expected) << c.what;
        } else {
            WorldMap map = mapWithTopWater(spec, c.borderWaterTiles);
            EXPECT_EQ(Liquids::kind(spec, map.borderWater()), c.expected) << c.what;
        }
    }
}

TEST(LiquidKind, BorderWaterCountsCornersTwiceAndOnlyWater)
{
    WorldSpec spec = specWith("border");
    WorldMap map(Theme { spec }, 16, 5, 4);
    // The corner lies on both the top and the left side, so it counts twice. The bridge, waterfall
    // and cliff set next are on the border too but add nothing, and the side tile at row 1, column
    // 4 adds one, making 3.
    map.tiles[0][0] = Tile::water;
    EXPECT_EQ(map.borderWater(), 2);
    map.tiles[3][2] = Tile::bridge;
    map.tiles[2][4] = Tile::waterfall;
    map.tiles[1][0] = Tile::cliff;
    EXPECT_EQ(map.borderWater(), 2);
    map.tiles[1][4] = Tile::water;
    EXPECT_EQ(map.borderWater(), 3);
    WorldMap oneRow(Theme { spec }, 16, 3, 1);
    oneRow.tiles[0][1] = Tile::water;
    // With a single row the top and bottom sides are the same tiles, so the middle tile counts
    // twice.
    EXPECT_EQ(oneRow.borderWater(), 2);
}

TEST(LiquidKind, EachCompleteKeyIsJudgedOnce)
{
    WorldSpec spec = specWith("liquid-memo", { "a quiet town", "Mill", std::nullopt });
    auto before = Liquids::judgements();
    EXPECT_EQ(Liquids::kind(spec, 0), Liquids::Kind::pond);
    EXPECT_EQ(Liquids::kind(spec, 0), Liquids::Kind::pond);
    // A map with a dry border is judged as no map.
    WorldMap dry = mapWithTopWater(spec, 3);
    EXPECT_EQ(Liquids::kind(spec, dry.borderWater()), Liquids::Kind::pond);
    // Three calls, one judgement. The last call passed 3 border tiles and not 0, so the key cannot
    // hold the exact count below the open-border limit.
    EXPECT_EQ(Liquids::judgements(), before + 1);

    // Every input the judgement reads is in the key.
    auto judgedAfresh = [&](WorldSpec changed, Liquids::Kind expected, int borderWater = 0) {
        // Read right before the call, so only this one judgement is measured and earlier variants
        // do not matter.
        auto count = Liquids::judgements();
        EXPECT_EQ(Liquids::kind(changed, borderWater), expected);
        EXPECT_EQ(Liquids::judgements(), count + 1);
    };
    // Each variant changes one input of the spec already remembered as pond. If that input were
    // missing from the key, the old answer would come back and both the kind and the count would
    // be wrong.
    WorldSpec renamed = spec;
    renamed.name = "Bog Mill";
    judgedAfresh(renamed, Liquids::Kind::swamp);
    WorldSpec rebuiltWithSnow = spec;
    rebuiltWithSnow.snow = true;
    judgedAfresh(rebuiltWithSnow, Liquids::Kind::ice);
    WorldSpec frozen = spec;
    frozen.frozenSea = true;
    judgedAfresh(frozen, Liquids::Kind::ice);
    WorldSpec seaSide = spec;
    seaSide.sea = WorldSpec::SeaSide::west;
    judgedAfresh(seaSide, Liquids::Kind::sea);
    WorldSpec reddish = spec;
    reddish.palette.sea = { 220, 60, 40, 255 };
    judgedAfresh(reddish, Liquids::Kind::lava);
    WorldSpec skeleton = spec;
    skeleton.skeleton = "harbour";
    judgedAfresh(skeleton, Liquids::Kind::sea);
    // Here the spec stays the same and only the border changes: 12 water tiles make it open, which
    // needs a judgement of its own.
    WorldMap open = mapWithTopWater(spec, 12);
    judgedAfresh(spec, Liquids::Kind::sea, open.borderWater());
}

// An explicit liquid is answered without a judgement, so the counter must not move even on the
// first call for this world.
TEST(LiquidKind, ExplicitLiquidNeverEntersTheMemo)
{
    WorldSpec spec = specWith("explicit-memo");
    spec.liquid = "lava";
    auto before = Liquids::judgements();
    EXPECT_EQ(Liquids::kind(spec, 0), Liquids::Kind::lava);
    EXPECT_EQ(Liquids::judgements(), before);
}
