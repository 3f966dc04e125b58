/*
 * Checks how a finished build plan is put together from two replies, the layout draft and the
 * dressing, and how that plan is judged against the prompt. States are filled either by feeding
 * reply lines or by setting fields directly, then passed to the merge, sizing or missing-thing
 * functions. The merge takes the map from the draft and custom props, style, buildings and decor
 * from the dressing, and gives no plan when there is no map. Most tests are tables whose rows pin
 * one rule each, so a changed rule shows up under its case name.
 */
#include "core/HalfWorld/WorldBuild/PlanMerge.h"
#include "core/HalfWorld/WorldBuild/BuildWords.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace dioravel;
using namespace dioravel::WorldBuild;

namespace {

// A layout reply of 16 rows: grass, with the given rows replaced.
State withMap(std::vector<std::pair<int, std::string>> rows, std::string prompt = "a quiet meadow")
{
    // The prompt and the typed text are kept apart in a state because photo builds have a prompt
    // with no typed text. Here they are the same, as in a build from words.
    State state;
    state.prompt = prompt;
    state.userText = prompt;
    state.id = "w-1234";
    // The heading has to go in before the rows, since it opens the section in which the next lines
    // are read as map rows.
    state.draft.feed("MAP:");
    for (int r = 0; r < 16; ++r) {
        std::string row = "........................";
        // A replacement must keep the 24 columns of the default row. If the same row number is
        // given twice, the later text wins.
        for (const auto& [at, text] : rows) {
            if (at == r)
                row = text;
        }
        state.draft.feed(row);
    }
    return state;
}

LayoutPlan::CustomProp prop(std::string name, int c, int r, std::string size)
{
    return { std::move(name), "", c, r, std::move(size), std::nullopt };
}

// Keeps the order of the plan's customs, so comparing the result checks the order of the props as
// well as their places.
std::vector<std::pair<int, int>> cells(const LayoutPlan& plan)
{
    std::vector<std::pair<int, int>> at;
    for (const LayoutPlan::CustomProp& custom : plan.customs)
        at.emplace_back(custom.c, custom.r);
    return at;
}

TEST(PlanMerge, WordTests)
{
    // A landscape word counts at the end of a name but not in front of another thing: "lake" makes
    // "mountain lake" a landscape, while "lake house" is a house. A name without any letters is no
    // landscape.
    EXPECT_TRUE(isLandscape("mountain lake"));
    EXPECT_FALSE(isLandscape("lake house"));
    EXPECT_FALSE(isLandscape("!!"));
    // The plural "yurts" still matches, but a longer word that merely begins with "yurt" does not.
    EXPECT_TRUE(isDwelling("nomad yurts"));
    EXPECT_FALSE(isDwelling("yurtish thing"));
    // The sizes of the word lists are pinned, so adding or removing a word means changing these
    // numbers too.
    EXPECT_EQ(notThings().size(), 158u);
    EXPECT_EQ(heightWords().size(), 45u);
}

TEST(PlanMerge, DressingPropsFindTheirCells)
{
    struct Case {
        std::string name;
        std::vector<std::pair<int, std::string>> rows;
        std::vector<LayoutPlan::CustomProp> props;
        // Expected places after the merge, in plan order. A dropped prop leaves no entry.
        std::vector<std::pair<int, int>> cells;
    };
    // Cells are column, then row. With one landmark at (10, 2), the well takes it and the cart
    // keeps (20, 14). The well at (3, 4) is two rows from both landmarks, so row 2 wins. The hen
    // asked for (13, 7) but lands at (6, 8), near the goat at (5, 5). All four neighbours of the
    // duck at (4, 5) are '~' or '#'; two steps away several cells are open, and (4, 3) is read
    // first.
    const Case cases[] = {
        { "landscape dropped, the rest kept", {}, { prop("mountain lake", 3, 3, "large"), prop("lake house", 4, 4, "large") }, { { 4, 4 } } },
        { "two mediums and one landmark", { { 2, "..........*............." } }, { prop("well", 0, 0, "medium"), prop("cart", 20, 14, "medium") },
            { { 10, 2 }, { 20, 14 } } },
        { "equal distance: the higher landmark", { { 2, "...*...................." }, { 6, "...*...................." } },
            { prop("well", 3, 4, "medium") }, { { 3, 2 } } },
        { "smalls gather below the first prop", {}, { prop("goat", 5, 5, "small"), prop("hen", 13, 7, "small") }, { { 5, 5 }, { 6, 8 } } },
        { "a small in the lake steps onto dry ground", { { 4, "....~BB................." }, { 5, "...~~~##................" }, { 6, "....#..................." } },
            { prop("duck", 4, 5, "small") }, { { 4, 3 } } }, // the first of the nearest in reading order
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        State state = withMap(c.rows);
        state.dress.customs = c.props;
        std::vector<std::string> log;
        state.log = [&](const std::string& line) { log.push_back(line); };
        std::optional<LayoutPlan> merged = mergedPlan(state);
        // Stops the test here when there is no plan, because the next line dereferences the
        // optional.
        ASSERT_TRUE(merged);
        EXPECT_EQ(cells(*merged), c.cells);
        // The log check is tied to the case name, so that name has to keep its first word for the
        // check to run.
        if (c.name.starts_with("landscape")) {
            EXPECT_THAT(log, ::testing::ElementsAre("dressing: dropping landscape custom mountain lake"));
        }
    }

    // A dwelling gets the size "house" even though it was planned as "large", and it still moves
    // from (1, 1) to the landmark in column 5 of row 9.
    State yurts = withMap({ { 9, ".....*.................." } });
    yurts.dress.customs = { prop("nomad yurts", 1, 1, "large") };
    LayoutPlan merged = *mergedPlan(yurts);
    EXPECT_EQ(merged.customs[0].size, "house");
    EXPECT_EQ(cells(merged), (std::vector<std::pair<int, int>> { { 5, 9 } }));
}

TEST(PlanMerge, TheDressingLaysItsStyleOverTheLayout)
{
    State state = withMap({});
    state.draft.customs = { prop("own idea", 1, 1, "large") };
    state.draft.style = "adobe";
    state.draft.styleNote = "mud brick";
    EXPECT_FALSE(mergedPlan(State {}));
    // The layout's own customs never reach the merged plan; its own style stays without a STYLE line.
    LayoutPlan plain = *mergedPlan(state);
    EXPECT_TRUE(plain.customs.empty());

    // From here the dressing has a style of its own, which replaces both "adobe" and its note. The
    // parts of each line are split at the bars and trimmed, so the style is "viking" without the
    // space.
    state.dress.feed("STYLE: viking | longhouses");
    state.dress.feed("BUILDING: longhouse | a turf-roofed hall | house");
    state.dress.feed("DECOR: birch | white bark | 8 | medium");
    LayoutPlan dressed = *mergedPlan(state);
    EXPECT_EQ(dressed.style, "viking");
    EXPECT_EQ(dressed.styleNote, "longhouses");
    ASSERT_TRUE(dressed.buildings);
    EXPECT_EQ(dressed.buildings->front().name, "longhouse");
    ASSERT_TRUE(dressed.decor);
    EXPECT_EQ(dressed.decor->front().name, "birch");
}

TEST(PlanMerge, TheSubjectOfThePromptGrows)
{
    struct Case {
        std::string prompt;
        std::string name;
        bool photosOnly;
        std::string size;
    };
    // Being named in the prompt is not enough to grow: the giant sunflower becomes large, the
    // ducks stay medium. A cabin or hut becomes a house whether or not the prompt mentions it,
    // even with no typed words. The barn in the photo caption stays medium because the user typed
    // nothing.
    const Case cases[] = {
        { "a giant sunflower field", "giant sunflower", false, "large" },
        { "a pond with ducks", "ducks", false, "medium" },
        { "a pond with ducks", "cabin", false, "house" },
        { "a fjord village", "old barn", false, "medium" },
        { "a fjord village with a barn", "barn", true, "medium" }, // photos without typed words
        { "a fjord village with a barn", "hut", true, "house" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prompt + " / " + c.name);
        State state;
        state.prompt = c.prompt;
        state.userText = c.photosOnly ? "" : c.prompt;
        // An empty list is not the same as no list: it gives the state photos in which no thing
        // was named.
        if (c.photosOnly)
            state.photoThings = std::vector<std::string> {};
        EXPECT_EQ(subjectSized(state, prop(c.name, 0, 0, "medium")).size, c.size);
    }
    // The same name and prompt that turned a medium prop large leave a small one alone, so the
    // planned size matters too.
    State state;
    state.prompt = "a giant sunflower field";
    EXPECT_EQ(subjectSized(state, prop("giant sunflower", 0, 0, "small")).size, "small");
}

TEST(PlanMerge, FidelityFindsWhatThePlanNeverNames)
{
    struct Case {
        std::string prompt;
        std::string planText; // one custom prop's description
        std::vector<std::string> missing;
    };
    // Missing things are listed in prompt order, in the singular and once each: "cats and cats"
    // gives a single "cat". Describing words such as "red", "wooden" and "lazy" are not reported.
    // The prompt's "dragons" is satisfied by "dragon" in the description.
    const Case cases[] = {
        { "a lighthouse on a cliff with a red balloon", "a white tower", { "lighthouse", "cliff", "balloon" } },
        { "dragons", "a dragon of stone", {} },
        { "wooden bridges", "planks", { "bridge" } },
        { "lazy cats and cats", "a house", { "cat" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prompt);
        State state;
        state.prompt = c.prompt;
        LayoutPlan plan;
        // The name is a neutral word found in none of the prompts, so only the description can
        // satisfy a case.
        plan.customs = { LayoutPlan::CustomProp { "thing", c.planText, 0, 0, "medium", std::nullopt } };
        EXPECT_EQ(missingThings(state, plan), c.missing);
    }
    // With photos and no typed text, the things seen in the photos are checked instead of the
    // prompt, so the caption's windmill is not reported.
    State photos;
    photos.prompt = "a caption that names a windmill";
    photos.userText = "";
    photos.photoThings = std::vector<std::string> { "tractor" };
    EXPECT_EQ(missingThings(photos, LayoutPlan {}), (std::vector<std::string> { "tractor" }));
}

}
