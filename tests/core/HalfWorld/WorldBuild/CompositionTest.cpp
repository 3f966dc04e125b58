/*
 * Checks how a world specification is put together from a prompt, the planner's lines and a plan,
 * before any drawing. Most tests build a state with stateFor, compose it over the same hilly plan
 * and compare the fields of the result, so a difference comes from the prompt or the lines. The
 * last test covers skeleton specifications, which are made from a kind and a prompt and carry no
 * plan.
 */
#include "core/HalfWorld/WorldBuild/Composition.h"
#include "core/HalfWorld/Planning/KeywordSketch.h"
#include "core/HalfWorld/Planning/Keywords.h"
#include "core/HalfWorld/Planning/WorldBuildWords.h"
#include "tests/support/SeededRandom.h"

#include <gtest/gtest.h>

using namespace dioravel;
using namespace dioravel::WorldBuild;

namespace {

// The shore sides the compositions draw.
test::SeededRandom compositionDraws(93);

// The id is fixed and the seed follows from the prompt, so equal prompts start from equal states.
// Layout lines go into the draft one at a time, in the order given; with none, the planner has
// said nothing yet.
State stateFor(std::string prompt, std::vector<std::string> layoutLines = {})
{
    State state;
    state.prompt = prompt;
    state.userText = prompt;
    state.id = "test-world-abcd";
    state.seed = stableSeed(prompt);
    // Needs the seed, so it must come after the line that sets it.
    state.sketch = KeywordSketch::plan(prompt, state.seed);
    for (const std::string& line : layoutLines)
        state.draft.feed(line);
    return state;
}

// A plan whose grid has raised ground in its middle.
LayoutPlan hilly()
{
    LayoutPlan plan;
    plan.grid.assign(16, "........................");
    // Rows 6 to 9 get '#' in columns 8 to 15; the rest stays '.'.
    for (int r = 6; r < 10; ++r)
        plan.grid[std::size_t(r)] = "........########........";
    return plan;
}

// Reads the plan without checking that there is one, so it suits composed specifications but not
// skeleton ones.
bool hasRaisedGround(const WorldSpec& spec)
{
    for (const std::string& row : spec.plan->grid) {
        if (row.find('#') != std::string::npos)
            return true;
    }
    return false;
}

TEST(Composition, PlannerColoursOverTheBiomePreset)
{
    const BaseColors preset = Keywords::biome("meadow").colors;
    struct Case {
        std::string line;
        // Most checks need only the first; the name-only case compares the two palettes.
        std::function<void(const WorldSpec&, const WorldSpec&)> check; // composed, composed without the line
    };
    const Case cases[] = {
        { "NAME: Somewhere", [](const WorldSpec& spec, const WorldSpec& plain) { EXPECT_EQ(spec.palette, plain.palette); } },
        { "COLORS: ground=#141414",
            [&](const WorldSpec& spec, const WorldSpec&) {
                // A ground of 20, 20, 20 is darker than the limit of 70, so it is mixed with the
                // preset's ground before the whole palette is derived from it.
                BaseColors mixed = preset;
                mixed.ground = RGBA { 20, 20, 20, 255 }.mix(preset.ground, 0.6);
                EXPECT_EQ(spec.palette, Palette::derived(mixed, false));
            } },
        { "COLORS: ground=#464646", // brightness exactly 70: taken as it is
            [&](const WorldSpec& spec, const WorldSpec&) {
                BaseColors taken = preset;
                taken.ground = { 70, 70, 70, 255 };
                EXPECT_EQ(spec.palette, Palette::derived(taken, false));
            } },
        { "COLORS: leaves=#408060 needles=#FF0000",
            [&](const WorldSpec& spec, const WorldSpec&) {
                // The needles follow the leaves at three quarters of each channel: 64, 128, 96
                // gives 48, 96, 72. The red asked for in the line is ignored.
                BaseColors leafy = preset;
                leafy.leaves = { 64, 128, 96, 255 };
                leafy.needles = { 48, 96, 72, 255 };
                EXPECT_EQ(spec.palette, Palette::derived(leafy, false));
            } },
    };
    const WorldSpec plain = composeSpec(stateFor("a quiet meadow"), hilly(), compositionDraws);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Every case also gets a LIGHT line, which the plain specification lacks, so the name-only
        // case shows that neither line changes the palette.
        const WorldSpec spec = composeSpec(stateFor("a quiet meadow", { c.line, "LIGHT: day" }), hilly(), compositionDraws);
        c.check(spec, plain);
        EXPECT_EQ(spec.id, "test-world-abcd");
        EXPECT_EQ(spec.seed, stableSeed("a quiet meadow"));
    }
}

TEST(Composition, BiomeSnowWallsTreesAndFlowers)
{
    struct Case {
        std::string prompt;
        std::vector<std::string> lines;
        bool snow;
        WorldSpec::Trees trees;
        double flowers;
        WorldSpec::Walls walls;
    };
    // The snow biome wins over "SNOW: no", while a swamp turns snowy when the planner says so.
    // Mountains grow pines without snow, and the plural "cliffs" is read as cliff. Both snowy
    // worlds have flowers at 0.4.
    const Case cases[] = {
        { "a quiet village", { "BIOME: snow", "SNOW: no" }, true, WorldSpec::Trees::pine, 0.4, WorldSpec::Walls::brick },
        { "a sandy town", { "BIOME: desert" }, false, WorldSpec::Trees::leafy, 0.25, WorldSpec::Walls::cliff }, // the preset's walls
        { "a quiet village", { "BIOME: mountain", "WALLS: cliffs" }, false, WorldSpec::Trees::pine, 0.7, WorldSpec::Walls::cliff },
        { "a quiet village", { "BIOME: swamp", "SNOW: yes" }, true, WorldSpec::Trees::pine, 0.4, WorldSpec::Walls::brick },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.front());
        const WorldSpec spec = composeSpec(stateFor(c.prompt, c.lines), hilly(), compositionDraws);
        EXPECT_EQ(spec.snow, c.snow);
        EXPECT_EQ(spec.frozenSea, c.snow);
        EXPECT_EQ(spec.trees, c.trees);
        EXPECT_EQ(spec.flowers, c.flowers);
        EXPECT_EQ(spec.walls, c.walls);
        // Cliffs stand 3 high here and brick walls 2; skeletons set their own heights, as the last
        // test shows.
        EXPECT_EQ(spec.wallHeight, c.walls == WorldSpec::Walls::cliff ? 3 : 2);
        // Drops the seven characters of "BIOME: ", so the biome has to be the first line of each
        // case.
        EXPECT_EQ(spec.plan->biome, c.lines.front().substr(7));
    }
    EXPECT_EQ(composeSpec(stateFor("a sandy town", { "BIOME: desert" }), hilly(), compositionDraws).windows, Keywords::biome("desert").windows);
}

TEST(Composition, HeightAndForestWordsShapeThePlan)
{
    // The plan is the same in both checks, so the words alone decide: "on a hill" keeps the raised
    // ground and the plain harbour town loses it.
    EXPECT_TRUE(hasRaisedGround(composeSpec(stateFor("harbour town on a hill"), hilly(), compositionDraws)));
    EXPECT_FALSE(hasRaisedGround(composeSpec(stateFor("harbour town"), hilly(), compositionDraws)));
    EXPECT_EQ(composeSpec(stateFor("a village in the woods"), hilly(), compositionDraws).plan->forest, true);
    EXPECT_EQ(composeSpec(stateFor("a village by the sea"), hilly(), compositionDraws).plan->forest, false);
}

TEST(Composition, TheOnDeviceSpecStandsInUntilThePlannerSpeaks)
{
    State state = stateFor("a village by the sea");
    WorldSpec onDevice;
    onDevice.name = "Device";
    onDevice.palette = Palette::arctic;
    state.onDevice = onDevice;
    // Composed while the draft is still empty, the one condition under which the on-device name
    // and palette are expected.
    const WorldSpec used = composeSpec(state, hilly(), compositionDraws);
    EXPECT_EQ(used.palette, Palette::arctic) << "taken as it is, not graded";
    EXPECT_EQ(used.name, "Device");
    // The id still comes from the state, and the raised ground is still flattened because the
    // prompt names no height.
    EXPECT_EQ(used.id, state.id);
    EXPECT_EQ(used.liquid, "sea");
    EXPECT_FALSE(hasRaisedGround(used));

    state.source = "planner";
    EXPECT_NE(composeSpec(state, hilly(), compositionDraws).name, "Device");
    // The source is set back so that this check rests on the draft alone: a single fed line is
    // enough to drop the on-device specification.
    state.source = "keywords";
    state.draft.feed("SNOW: no");
    EXPECT_NE(composeSpec(state, hilly(), compositionDraws).name, "Device");
}

TEST(Composition, SkeletonSpecsFitTheKindAndThePrompt)
{
    using Kind = Skeletons::Kind;
    struct Case {
        Kind kind;
        std::string prompt;
        WorldSpec::Walls walls;
        WorldSpec::Trees trees;
        int treeCount;
        int rocks;
        int clutter;
        int wallHeight;
    };
    // Island and canyon share cliff walls, no trees kind and no clutter, but differ in wall
    // height, 2 against 4. Only the forest clearing raises the counts of trees and rocks.
    const Case cases[] = {
        { Kind::plazaGrid, "a busy market square", WorldSpec::Walls::brick, WorldSpec::Trees::none, 5, 3, 2, 2 },
        { Kind::forestClearing, "a pine forest hamlet", WorldSpec::Walls::brick, WorldSpec::Trees::pine, 22, 5, 2, 2 },
        { Kind::island, "a lonely island", WorldSpec::Walls::cliff, WorldSpec::Trees::none, 5, 3, 0, 2 },
        { Kind::canyon, "a red canyon", WorldSpec::Walls::cliff, WorldSpec::Trees::none, 5, 3, 0, 4 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prompt);
        const WorldSpec spec = skeletonSpec(stateFor(c.prompt), c.kind, std::nullopt, compositionDraws);
        EXPECT_EQ(spec.walls, c.walls);
        EXPECT_EQ(spec.trees, c.trees);
        EXPECT_EQ(spec.treeCount, c.treeCount);
        EXPECT_EQ(spec.rocks, c.rocks);
        EXPECT_EQ(spec.clutter, c.clutter);
        EXPECT_EQ(spec.wallHeight, c.wallHeight);
        EXPECT_EQ(spec.skeleton, std::string(rawValue(c.kind)));
        EXPECT_FALSE(spec.plan);
        EXPECT_EQ(spec.ruins, 0);
        // Brick skeletons are left unchecked here; only cliff walls must come without windows.
        if (c.walls == WorldSpec::Walls::cliff) {
            EXPECT_EQ(spec.windows, WorldSpec::Windows::none);
        }
    }
    const WorldSpec wooded = skeletonSpec(stateFor("a pine forest hamlet"), Kind::forestClearing, std::nullopt, compositionDraws);
    // A lower bound, so the exact number of bushes may change without breaking the test.
    EXPECT_GE(wooded.bushCount, 7);
    // The name is the prompt without its leading article, each word capitalised.
    EXPECT_EQ(wooded.name, "Pine Forest Hamlet");
}

}
