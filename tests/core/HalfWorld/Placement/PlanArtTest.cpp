/*
 * Pins how the words, kinds and styles of a plan turn into art and footprints before anything is
 * placed. A tiny plain map carries the style, biome and prompt under test, and a PlanRun on it is
 * asked directly for names, local kinds, default buildings and art. A PlanRun keeps state between
 * questions, namely its random generator, the signposts already given and the turn among style
 * buildings, so in some tests the order of the calls is part of what is checked. The static
 * helpers of PlanPlacer for tinting and ordering are tested without a map.
 */
#include "core/HalfWorld/Judgement/WorldPaintContext.h"
#include "core/HalfWorld/Placement/PlanRun.h"

#include "tests/support/TileText.h"

#include <gtest/gtest.h>

#include <tuple>

namespace dioravel {
namespace {

using Kind = WorldSpec::Feature::Kind;

// Builds the 8 x 8 field first and writes the plan into its spec afterwards, so the tiles stay
// plain and only the lookups see the plan. The plan is there even when no biome is given, which
// lets a case tell a plan without a biome from one with it.
WorldMap world(std::optional<std::string> style, std::optional<std::string> biome, std::string prompt = "")
{
    WorldMap map = testing::tileMap(std::vector<std::string>(8, std::string(8, '.')));
    LayoutPlan plan;
    plan.biome = std::move(biome);
    map.theme.spec.plan = plan;
    map.theme.spec.style = std::move(style);
    map.theme.spec.prompt = std::move(prompt);
    return map;
}

TEST(PlanArtTest, FeatureNames)
{
    struct Case {
        const char* name;
        std::optional<std::string> style;
        std::optional<Kind> kind;
    };
    // Case is ignored, but the words must fit: "Big Market Stall" is a stall and "Stalls" is not.
    // Some names count only when they stand alone, so "Lantern" is a lantern and "stone lantern"
    // is nothing. "Old Temple" needs the eastasian style to become a hall.
    const Case cases[] = {
        { "Old Temple", "eastasian", Kind::hall },
        { "Old Temple", "medieval", std::nullopt },
        { "Old Temple", std::nullopt, std::nullopt },
        { "Zen Monastery", "eastasian", Kind::hall },
        { "Red Pagoda", "eastasian", Kind::pagoda },
        { "Big Market Stall", "medieval", Kind::stall },
        { "stall", std::nullopt, Kind::stall },
        { "Stalls", std::nullopt, std::nullopt },
        { "LampPost", std::nullopt, Kind::streetlamp },
        { "lamppost row", std::nullopt, std::nullopt },
        { "Old street lamp", "modern", Kind::streetlamp },
        { "Lantern", "modern", Kind::lantern },
        { "stone lantern", "modern", std::nullopt },
        { "Torii gate", "eastasian", Kind::torii },
        { "Windmill", "eastasian", std::nullopt },
    };
    for (const Case& c : cases) {
        WorldMap map = world(c.style, std::nullopt);
        // The paint context is the same village one for all cases, so a difference between two
        // styles can come only from the map's own spec.
        EXPECT_EQ(PlanRun(map, WorldPaintContext::of(WorldSpec::village())).feature(c.name), c.kind) << c.name;
    }
}

TEST(PlanArtTest, LocalAdaptsKindsToStyleAndBiome)
{
    struct Case {
        std::optional<std::string> style;
        std::optional<std::string> biome;
        Kind from, to;
    };
    // A known style decides first. With "steampunk" the biome settles it instead: a tower becomes
    // a cottage in a meadow but stays a tower in a city. Without a style, mountain and eastTemple
    // turn a tower into a pagoda, and a hall on a mountain stays a hall.
    const Case cases[] = {
        { "eastasian", std::nullopt, Kind::tower, Kind::pagoda },
        { "modern", std::nullopt, Kind::tower, Kind::tower },
        { "modern", std::nullopt, Kind::hall, Kind::tower },
        { "medieval", std::nullopt, Kind::tower, Kind::townhouse },
        { "adobe", std::nullopt, Kind::pagoda, Kind::townhouse },
        { "steampunk", "meadow", Kind::tower, Kind::cottage },
        { "steampunk", "city", Kind::tower, Kind::tower },
        { std::nullopt, "mountain", Kind::tower, Kind::pagoda },
        { std::nullopt, "eastTemple", Kind::tower, Kind::pagoda },
        { std::nullopt, "mountain", Kind::hall, Kind::hall },
        { "medieval", std::nullopt, Kind::stall, Kind::stall },
    };
    for (const Case& c : cases) {
        WorldMap map = world(c.style, c.biome);
        EXPECT_EQ(PlanRun(map, WorldPaintContext::of(WorldSpec::village())).local(c.from), c.to) << c.style.value_or("-") << " " << c.biome.value_or("-");
    }
}

TEST(PlanArtTest, DefaultBuildingsByBiome)
{
    struct Case {
        std::optional<std::string> biome;
        std::vector<Kind> kinds;
    };
    // The lists run past the point where the pattern starts again: in the desert the stall comes
    // at index 2 and index 3 is a cottage once more.
    const Case cases[] = {
        { "city", { Kind::tower, Kind::townhouse, Kind::tower, Kind::tower, Kind::townhouse } },
        { "eastTemple", { Kind::hall, Kind::pagoda, Kind::hall, Kind::pagoda } },
        { "desert", { Kind::cottage, Kind::cottage, Kind::stall, Kind::cottage } },
        { std::nullopt, { Kind::cottage, Kind::cottage, Kind::cottage, Kind::stall, Kind::cottage } },
    };
    for (const Case& c : cases) {
        WorldMap map = world(std::nullopt, c.biome);
        PlanRun run(map, WorldPaintContext::of(WorldSpec::village()));
        for (std::size_t i = 0; i < c.kinds.size(); ++i)
            EXPECT_EQ(run.defaultBuilding(int(i)), c.kinds[i]) << c.biome.value_or("meadow") << " " << i;
    }
}

TEST(PlanArtTest, VariedTintsOnlyLightSurfaces)
{
    auto canvas = std::make_shared<Canvas>(4, 1);
    // One pixel for each rule: a light neutral wall that takes the tint, a warm light and a dark
    // outline that must keep their colours, and a transparent pixel that must stay transparent.
    canvas->px = { { 200, 200, 200, 255 }, { 240, 200, 100, 255 }, { 20, 20, 20, 255 }, { 220, 220, 220, 0 } };
    PropArt art(canvas, 2, 1, { 0, 0, 3, 2 }, { 4, 2 });
    art.label = "building:cottage";
    art.smoke = { { 1, 0 } };
    art.customKey = "w|house";
    // These indices hand back the very same canvas, compared by pointer, so an untinted building
    // costs no copy.
    for (int index : { 0, 5, 10 })
        EXPECT_EQ(PlanPlacer::varied(art, index).canvas, canvas) << index;
    PropArt warm = PlanPlacer::varied(art, 1);
    // The tint must go to a new canvas, because the original is shared with the other uses of the
    // art. The ASSERT also gives the pixel checks below meaning, since they compare the copy with
    // the original.
    ASSERT_NE(warm.canvas, canvas);
    RGBA wall = RGBA { 200, 200, 200, 255 }.mix({ 232, 160, 96, 255 }, 0.12);
    EXPECT_EQ(warm.canvas->px[0], wall);
    EXPECT_EQ(warm.canvas->px[1], canvas->px[1]) << "warm light kept";
    EXPECT_EQ(warm.canvas->px[2], canvas->px[2]) << "dark outline kept";
    EXPECT_EQ(warm.canvas->px[3].a, 0);
    EXPECT_EQ(warm.footX, 2);
    // Label, custom key and smoke are not carried over to the tinted copy, while the foot point
    // is.
    EXPECT_FALSE(warm.label || warm.customKey);
    EXPECT_TRUE(warm.smoke.empty());
    // This variant darkens the wall to 90 percent before mixing in the tint; the expected colour
    // follows that order.
    RGBA dim = RGBA { 200, 200, 200, 255 }.scaled(0.90).mix({ 128, 96, 64, 255 }, 0.12);
    EXPECT_EQ(PlanPlacer::varied(art, 4).canvas->px[0], dim);
}

TEST(PlanArtTest, PlannedOrderPutsBigBuildingsFirst)
{
    std::vector<LayoutPlan::PlannedProp> props { { "hall", 0, 0 }, { "barrel", 1, 0 }, { "tree", 2, 0 }, { "cottage", 3, 0 },
        { "torii", 4, 0 }, { "pagoda", 5, 0 } };
    PlanPlacer::plannedOrder(props);
    std::vector<std::string> kinds;
    for (const auto& prop : props)
        kinds.push_back(prop.kind);
    // Hall and pagoda come first, then cottage, torii and the small things. Equals keep their
    // order from the plan: hall stood before pagoda, and barrel before tree.
    EXPECT_EQ(kinds, (std::vector<std::string> { "hall", "pagoda", "cottage", "torii", "barrel", "tree" }));
}

TEST(PlanArtTest, ArtForPlannedWords)
{
    struct Case {
        const char* word;
        std::optional<std::string> style;
        std::string prompt;
        std::optional<std::tuple<int, int, double, int, bool>> record; // w, d, spacing, dy, paved
    };
    const Case cases[] = {
        { "torii", std::nullopt, "a quiet european village", std::nullopt },
        { "torii", "eastasian", "", std::tuple { 3, 1, 3.0, 14, true } },
        { "lantern", "modern", "", std::tuple { 1, 1, 2.5, 14, true } }, // a street lamp
        { "lantern", "adobe", "", std::tuple { 1, 1, 2.2, 13, true } }, // the catalog torch
        { "streetlamp", "eastasian", "", std::tuple { 1, 1, 1.6, 14, true } }, // a lantern
        { "tower", "eastasian", "", std::tuple { 4, 4, 4.0, 14, false } }, // a pagoda
        { "lantern", "steampunk", "", std::tuple { 1, 1, 2.2, 13, true } }, // own style: the torch
        { "barrel", std::nullopt, "", std::tuple { 1, 1, 1.1, 14, true } },
        { "bigrock", std::nullopt, "", std::tuple { 1, 1, 1.8, 10, false } },
        { "tree", std::nullopt, "", std::tuple { 1, 1, 2.6, 12, false } },
        { "gizmo", std::nullopt, "", std::nullopt },
    };
    for (const Case& c : cases) {
        WorldMap map = world(c.style, "meadow", c.prompt);
        const WorldPaintContext drawing = WorldPaintContext::of(map.theme.spec);
        PlanRun run(map, drawing);
        // Copied before the call, then stepped twice below, to show that artFor takes exactly two
        // draws. That holds for the unknown "gizmo" and the refused torii too, so a word without
        // art does not shift the random numbers of the words after it.
        SeededRNG expected = run.rng;
        std::optional<PlanRun::PlannedArt> record = run.artFor(c.word);
        expected.next();
        expected.next();
        EXPECT_EQ(run.rng.state, expected.state) << c.word << ": a seed and a scale, always";
        // Must stop the test on a mismatch, because the comparison further down reads both
        // records.
        ASSERT_EQ(record.has_value(), c.record.has_value()) << c.word << " " << c.style.value_or("-");
        if (!record)
            continue;
        EXPECT_EQ(std::tuple(record->w, record->d, record->spacing, record->dy, record->paved), *c.record) << c.word << " " << c.style.value_or("-");
        // The record holds a function that yields the art, so it is called here to show that a
        // real canvas comes out.
        EXPECT_GT(record->art().canvas->width(), 0);
    }
}

TEST(PlanArtTest, SecondSignpostIsASmallRock)
{
    WorldMap map = world(std::nullopt, "meadow");
    const WorldPaintContext drawing = WorldPaintContext::of(map.theme.spec);
    PlanRun run(map, drawing);
    // Each call counts as one more signpost, so these lines cannot be reordered: the first gets
    // the signpost's spacing of 2.0, the second a rock's 1.3, and the third call, which reads dy,
    // is a rock as well.
    EXPECT_EQ(run.artFor("signpost")->spacing, 2.0);
    EXPECT_EQ(run.artFor("signpost")->spacing, 1.3);
    EXPECT_EQ(run.artFor("signpost")->dy, 10);
}

TEST(PlanArtTest, StyleBuildingsTakeTurns)
{
    WorldMap map = world("victorian", "meadow");
    const WorldPaintContext drawing = WorldPaintContext::of(map.theme.spec);
    PlanRun run(map, drawing);
    // The size word sets the footprint: "house" gives 4 x 3 tiles and "large" 6 x 4. The list is
    // set by hand, in place of what a plan would supply.
    run.styleBuildings = { { "Manor", "", 0, 0, "house", std::nullopt }, { "Hall", "", 0, 0, "large", std::nullopt } };
    std::vector<std::pair<int, int>> feet;
    for (int i = 0; i < 4; ++i) {
        // A cottage is asked for each time, yet the two style buildings answer in turn, and
        // styleCount moves on by one per answer.
        PlanRun::BuildingArt building = run.buildingArt(Kind::cottage, 5);
        feet.emplace_back(building.w, building.d);
        EXPECT_EQ(building.spacing, 3.2);
        EXPECT_FALSE(building.art.isCustom);
    }
    EXPECT_EQ(feet, (std::vector<std::pair<int, int>> { { 4, 3 }, { 6, 4 }, { 4, 3 }, { 6, 4 } }));
    EXPECT_EQ(run.styleCount, 4);

    // With a single style building left, a stall keeps its own 3 x 2 footprint and takes no turn,
    // so the counter stays at 4.
    run.styleBuildings.resize(1);
    PlanRun::BuildingArt stall = run.buildingArt(Kind::stall, 5);
    EXPECT_EQ(std::tuple(stall.w, stall.d, stall.spacing), std::tuple(3, 2, 2.2)) << "one style building: a stall stays a stall";
    EXPECT_EQ(run.styleCount, 4);
}

}
}
