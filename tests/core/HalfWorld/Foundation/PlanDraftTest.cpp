/*
 * Feeds a plan draft one line at a time and checks both the event returned and the state left
 * behind. A MAP line opens the grid, rows fill it until the sixteenth row or a later section
 * closes it, and after that lines are read as props until an end line. Headers, custom props,
 * buildings and decor fill fields of their own, and plan() turns the rows gathered so far into a
 * full layout. A line that cannot be used gives nullopt, not an error.
 */
#include "core/HalfWorld/Foundation/PlanDraft.h"

#include <gtest/gtest.h>

using namespace dioravel;
using Event = PlanDraft::Event;
using Kind = PlanDraft::Event::Kind;

namespace {

// Builds a row as the draft expects it, so row(3) is "03|", 24 dots and a closing bar.
std::string row(int index, char fill = '.')
{
    std::string number = (index < 10 ? "0" : "") + std::to_string(index);
    return number + "|" + std::string(24, fill) + "|";
}

// Opens a map and feeds rows that each repeat one character, so neighbouring rows differ and a
// copied row can be told apart. With fewer than 16 rows the map is still open on return.
PlanDraft draftWithRows(int count)
{
    PlanDraft draft;
    draft.feed("MAP:");
    for (int i = 0; i < count; ++i)
        draft.feed(row(i, "~.#=+BT*:r"[i % 10]));
    return draft;
}

}

TEST(PlanDraft, OpeningAndClosingTheMap)
{
    PlanDraft draft;
    EXPECT_EQ(draft.feed("  map:  "), std::nullopt);
    EXPECT_TRUE(draft.inMap);

    PlanDraft wordy;
    // Text after the colon keeps the map shut, so the row that follows is not stored.
    EXPECT_EQ(wordy.feed("MAP: 16 rows follow"), std::nullopt);
    EXPECT_FALSE(wordy.inMap);
    EXPECT_EQ(wordy.feed(row(0)), std::nullopt);
    EXPECT_TRUE(wordy.grid.empty());

    // The printed number 07 is ignored: the row takes the next free index, 0. The stray space
    // before the closing bar is dropped, which leaves 24 cells.
    EXPECT_EQ(draft.feed("07| ~~~...TT..==..BB..##..:: |"), Event::ofRow(0));
    EXPECT_EQ(draft.grid[0], "~~~...TT..==..BB..##..::");
    EXPECT_EQ(draft.feed("```"), std::nullopt);
    EXPECT_EQ(draft.feed("01|" + std::string(19, '#') + "|"), std::nullopt); // 19 characters
    // A slightly short row is accepted and brought to 24 cells, while the 19 cells above were too
    // few.
    EXPECT_EQ(draft.feed("01|" + std::string(22, '#') + "|"), Event::ofRow(1));
    EXPECT_EQ(draft.grid[1].size(), 24u);
    EXPECT_EQ(draft.feed("Here is a note about the map that is long"), std::nullopt);
    EXPECT_EQ(draft.grid.size(), 2u);

    // With no rows, PROPS closes the map without marking it done.
    PlanDraft noRows;
    noRows.feed("MAP:");
    EXPECT_EQ(noRows.feed("PROPS:"), std::nullopt);
    EXPECT_FALSE(noRows.mapDone);
    EXPECT_FALSE(noRows.inMap);
}

TEST(PlanDraft, SixteenRowsCompleteTheMap)
{
    PlanDraft draft = draftWithRows(15);
    // The last row reports itself as a row, not as mapDone; the end of the map shows in the flags
    // alone.
    EXPECT_EQ(draft.feed(row(15)), Event::ofRow(15));
    EXPECT_TRUE(draft.mapDone);
    EXPECT_FALSE(draft.inMap);
    EXPECT_EQ(draft.feed(row(16)), std::nullopt); // read as a prop line, no trailing numbers
    EXPECT_EQ(draft.grid.size(), 16u);
    EXPECT_TRUE(draft.props.empty());

    // A reopened map accepts no rows past 16.
    EXPECT_EQ(draft.feed("MAP:"), std::nullopt);
    EXPECT_EQ(draft.feed(row(3)), std::nullopt);
}

TEST(PlanDraft, PropsLineClosesAShortMap)
{
    PlanDraft draft = draftWithRows(12);
    EXPECT_EQ(draft.feed("PROPS:"), Event::of(Kind::mapDone));
    EXPECT_TRUE(draft.mapDone);
    std::optional<LayoutPlan> plan = draft.plan();
    ASSERT_TRUE(plan);
    ASSERT_EQ(plan->grid.size(), 16u);
    // Rows 12 to 15 were not fed, so the plan repeats row 11, the last one given.
    for (int r = 12; r < 16; ++r)
        EXPECT_EQ(plan->grid[std::size_t(r)], draft.grid[11]);

    // The last two words are column and row and the rest is the name. Row 30 is clamped to 15, the
    // last of 16 rows.
    EXPECT_EQ(draft.feed("old stone well 12 30"), Event::of(Kind::prop));
    EXPECT_EQ(draft.props.back(), (LayoutPlan::PlannedProp { "old stone well", 12, 15 }));
    // Names are lower-cased, a plus sign is accepted, and column -4 is clamped to 0.
    EXPECT_EQ(draft.feed("Street Lamp -4 +3"), Event::of(Kind::prop));
    EXPECT_EQ(draft.props.back(), (LayoutPlan::PlannedProp { "street lamp", 0, 3 }));
    EXPECT_EQ(draft.feed("tree 3"), std::nullopt);
    EXPECT_EQ(draft.feed("tree three 4"), std::nullopt);
    EXPECT_EQ(draft.feed("NAME: Lost Harbour"), std::nullopt); // a prop line without numbers
    EXPECT_FALSE(draft.name);
    EXPECT_EQ(draft.feed("END."), Event::of(Kind::end));
    EXPECT_TRUE(draft.finished);
    EXPECT_EQ(draft.feed("tree 1 2"), std::nullopt);
    // The same line was refused while props were being read; once the end line has passed, headers
    // count again.
    EXPECT_EQ(draft.feed("NAME: Lost Harbour"), Event::ofHeader("NAME"));
    EXPECT_EQ(draft.name, "Lost Harbour");
}

TEST(PlanDraft, PlanNeedsEightRows)
{
    // Seven rows give no plan. Eight are enough, and the lower half then repeats the eighth row.
    EXPECT_FALSE(draftWithRows(7).plan());
    PlanDraft eight = draftWithRows(8);
    std::optional<LayoutPlan> plan = eight.plan();
    ASSERT_TRUE(plan);
    for (int r = 8; r < 16; ++r)
        EXPECT_EQ(plan->grid[std::size_t(r)], eight.grid[7]);
    EXPECT_FALSE(plan->decor);
    EXPECT_FALSE(plan->buildings);
    EXPECT_FALSE(plan->forest);
}

TEST(PlanDraft, CustomBuildingAndDecorLines)
{
    PlanDraft draft;
    std::optional<Event> dragon = draft.feed("CUSTOM: Dragon Statue | a jade dragon | 30 -2 | huge");
    ASSERT_TRUE(dragon && dragon->custom);
    // Column 30 is clamped to 23 and the unknown size "huge" becomes medium. Here -2 gives row 2,
    // whereas a prop line clamps a negative number to 0.
    EXPECT_EQ(*dragon->custom, (LayoutPlan::CustomProp { "Dragon Statue", "a jade dragon", 23, 2, "medium", std::nullopt }));
    for (const char* place : { "12, 7", "(12,7)", "col 12 row 7" }) {
        std::optional<Event> event = draft.feed(std::string("custom: Well | a well | ") + place + " | Small");
        ASSERT_TRUE(event) << place;
        EXPECT_EQ(event->custom->c, 12);
        EXPECT_EQ(event->custom->r, 7);
        EXPECT_EQ(event->custom->size, "small");
    }
    EXPECT_EQ(draft.feed("CUSTOM: Bell | a bronze bell | 5"), std::nullopt);
    EXPECT_EQ(draft.feed("CUSTOM: | a nameless thing | 5 5"), std::nullopt);
    // The dragon and the three wells; the two refused lines left nothing behind.
    EXPECT_EQ(draft.customs.size(), 4u);

    // Buildings reuse the custom record: the third piece lands in size, and the count stays 0
    // because no number is read.
    EXPECT_EQ(draft.feed("BUILDING: Longhouse | timber hall | house")->custom->size, "house");
    EXPECT_EQ(draft.feed("BUILDING: Hut | small hut")->custom->count, 0);
    EXPECT_EQ(draft.feed("BUILDING: Third | too many"), std::nullopt);
    EXPECT_EQ(draft.buildings.size(), 2u);

    // "many" holds no digits, so the count falls back to 8, the same as when the piece is left
    // out. Asking for large decor still gives small.
    std::optional<Event> coral = draft.feed("DECOR: coral | pink coral | many | large");
    ASSERT_TRUE(coral);
    EXPECT_EQ(coral->custom->count, 8);
    EXPECT_EQ(coral->custom->size, "small");
    EXPECT_EQ(draft.feed("DECOR: reeds | tall reeds | 6-14 | medium")->custom->count, 24); // 614, clamped
    EXPECT_EQ(draft.feed("DECOR: shells | white shells")->custom->count, 8);
    // A count of 1 is raised to 2. This fourth line still returns an event, although the list
    // stays at three entries.
    std::optional<Event> fourth = draft.feed("DECOR: stones | round stones | 1");
    ASSERT_TRUE(fourth);
    EXPECT_EQ(fourth->custom->count, 2);
    EXPECT_EQ(draft.decor.size(), 3u);
    EXPECT_EQ(draft.feed("DECOR: | pebbles | 3")->custom->name, "pebbles"); // empty pieces are dropped first
    EXPECT_EQ(draft.feed("DECOR: lonely"), std::nullopt);
}

TEST(PlanDraft, CustomLineClosesAnOpenMap)
{
    PlanDraft draft = draftWithRows(9);
    // The line lacks a row number and yields no custom prop, yet it closes the map, so the bench
    // below is read as a prop without a PROPS line.
    draft.feed("CUSTOM: Bell | a bronze bell | 5");
    EXPECT_TRUE(draft.mapDone);
    EXPECT_FALSE(draft.inMap);
    EXPECT_EQ(draft.feed("bench 1 1"), Event::of(Kind::prop));
}

TEST(PlanDraft, HeaderLines)
{
    PlanDraft draft;
    struct Case {
        const char* line;
        const char* header;
    };
    const Case cases[] = {
        { "SNOW: Yes", "SNOW" },
        { "BIOME: eastTemple forest", "BIOME" },
        { "LIGHT: Golden hour", "LIGHT" },
        { "WALLS: Brick Walls", "WALLS" },
        { "LIQUID: Sea water", "LIQUID" },
        { "STYLE: East Asian | pagodas and tiles", "STYLE" },
        { "COLORS: ground=#405030 Stone=#808080 water = #3060a0 leaves=#zzz", "COLORS" },
    };
    // One draft takes all the lines in turn, so the checks below see their combined result.
    for (const Case& c : cases)
        EXPECT_EQ(draft.feed(c.line), Event::ofHeader(c.header)) << c.line;
    EXPECT_EQ(draft.snow, true);
    // Biome, light and liquid keep their first word, and the biome alone keeps its capitals. Walls
    // keep the whole phrase, and a style loses its space, with the text after the bar going to the
    // note.
    EXPECT_EQ(draft.biome, "eastTemple");
    EXPECT_EQ(draft.light, "golden");
    EXPECT_EQ(draft.walls, "brick walls");
    EXPECT_EQ(draft.liquid, "sea");
    EXPECT_EQ(draft.style, "eastasian");
    EXPECT_EQ(draft.styleNote, "pagodas and tiles");
    // Colour names are lower-cased. "water = #3060a0" is lost to its spaces and "#zzz" to its
    // digits, but the good pairs on the line still count.
    EXPECT_EQ(draft.colors, (std::map<std::string, RGBA> { { "ground", { 0x40, 0x50, 0x30, 255 } }, { "stone", { 0x80, 0x80, 0x80, 255 } } }));

    draft.feed("SNOW: none");
    EXPECT_EQ(draft.snow, false);
    draft.feed("SNOW:");
    EXPECT_EQ(draft.snow, false);
    // An empty value clears what the earlier line set, the note included.
    draft.feed("STYLE:");
    EXPECT_FALSE(draft.style);
    EXPECT_FALSE(draft.styleNote);
    draft.feed("LIGHT:");
    EXPECT_FALSE(draft.light);
    // A header must match as a whole word: ENDING is not END and NAMES is not NAME.
    EXPECT_EQ(draft.feed("ENDING"), std::nullopt);
    EXPECT_EQ(draft.feed("NAMES are here"), std::nullopt);
    EXPECT_EQ(draft.feed("end"), Event::of(Kind::end));
    EXPECT_FALSE(draft.mapDone); // a dressing answer ends without a map
}

TEST(PlanDraft, WholeNumbers)
{
    struct Case {
        const char* text;
        std::optional<std::int64_t> value;
    };
    // One leading sign and ASCII digits are accepted, with no spaces around them. The largest
    // 64-bit value passes, and one more is refused instead of wrapping round.
    const Case cases[] = {
        { "12", 12 },
        { "+7", 7 },
        { "-3", -3 },
        { "007", 7 },
        { "", std::nullopt },
        { "+", std::nullopt },
        { "-", std::nullopt },
        { "1.5", std::nullopt },
        { "+-4", std::nullopt },
        { "٣", std::nullopt },
        { "9223372036854775807", 9223372036854775807 },
        { "9223372036854775808", std::nullopt },
        { " 4", std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlanDraft::wholeNumber(c.text), c.value) << c.text;
}
