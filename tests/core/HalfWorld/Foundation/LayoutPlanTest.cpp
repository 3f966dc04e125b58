/*
 * A layout plan is a character grid of 24 columns by 16 rows plus lists of props, and its rows may
 * arrive too short, too long or in any text. The tests cover the tolerant readers, cell and cells,
 * which must agree; the repair of single rows by stripRow and normalize; the sizes and keys
 * derived from a custom prop; and the JSON form. Reading a cell never fails, whereas reading JSON
 * refuses missing keys and wrong types.
 */
#include "core/HalfWorld/Foundation/LayoutPlan.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace dioravel;

namespace {

// Each row ends in its own letter, A for row 0 to P for row 15, so a cell read from column 23
// tells which row it came from.
LayoutPlan fullPlan()
{
    LayoutPlan plan;
    for (int r = 0; r < LayoutPlan::rows; ++r)
        plan.grid.push_back(std::string(23, '.') + char('A' + r));
    return plan;
}

// Half water marks and half dots, 24 wide, so a shifted window loses matches at the border in the
// middle.
std::string rowAbove() { return std::string(12, '~') + std::string(12, '.'); }

}

TEST(LayoutPlan, CellClampsAndDefaults)
{
    LayoutPlan plan = fullPlan();
    EXPECT_EQ(plan.cell(-3, 40), '.'); // column 0 of row 15
    EXPECT_EQ(plan.cell(23, 0), 'A');
    EXPECT_EQ(plan.cell(99, 15), 'P');
    // With ten rows left, row 40 still clamps to 15, not to the last row present, and a row that
    // is not there reads as dots.
    plan.grid.resize(10);
    EXPECT_EQ(plan.cell(-3, 40), '.');
    EXPECT_EQ(plan.cell(23, 9), 'J');
    plan.grid[2] = "~~";
    EXPECT_EQ(plan.cell(1, 2), '~');
    EXPECT_EQ(plan.cell(2, 2), '.');
    // Columns count characters, not bytes: é takes two bytes but one column, and reads as '?'
    // because it is not ASCII.
    plan.grid[3] = "é~#";
    EXPECT_EQ(plan.cell(0, 3), '?');
    EXPECT_EQ(plan.cell(1, 3), '~');
    EXPECT_EQ(plan.cell(2, 3), '#');
}

TEST(LayoutPlan, CellsReadTheStartOfEachRow)
{
    struct Case {
        std::string row;
        std::string cells;
    };
    const std::string dots(24, '.');
    // A carriage return with its newline is one character as well. In the row of 23 marks followed
    // by e and an accent, the last column can't be settled from the e alone: the reader has to
    // look past it for a joining mark.
    const Case cases[] = {
        { "~~##", "~~##" + std::string(20, '.') },
        { "é~#", "?~#" + std::string(21, '.') },
        { "e\xCC\x81~", "?~" + std::string(22, '.') }, // a combining mark joins the character before it
        { "~\r\n#", "~?#" + std::string(21, '.') },
        { std::string(30, '#') + "é", std::string(24, '#') },
        { std::string(23, '#') + "e\xCC\x81", std::string(23, '#') + "?" },
        { "", dots },
    };
    LayoutPlan plan;
    for (const Case& c : cases)
        plan.grid.push_back(c.row);
    LayoutPlan::Cells cells = plan.cells();
    for (std::size_t r = 0; r < std::size(cases); ++r) {
        EXPECT_EQ(std::string(cells[r].begin(), cells[r].end()), cases[r].cells) << cases[r].row;
        // The two readers are separate ways to the same answer, so each column is compared.
        for (int c = 0; c < LayoutPlan::columns; ++c)
            EXPECT_EQ(plan.cell(c, int(r)), cells[r][std::size_t(c)]) << cases[r].row << " column " << c;
    }
    for (std::size_t r = std::size(cases); r < std::size_t(LayoutPlan::rows); ++r)
        EXPECT_EQ(std::string(cells[r].begin(), cells[r].end()), dots);
}

// Rows far longer than the grid, of characters outside ASCII: every reader reads what it needs
// once (a whole row per cell, or a string per character, made such plans take minutes).
TEST(LayoutPlan, LongRowsAreReadInTimeAndSpaceOfTheirLength)
{
    // 131072 characters of two bytes make 256 KiB a row, 4 MiB for the plan. The loops below call
    // cell 384 times, so any call that walks a whole row shows up as a slow test.
    std::string filler;
    for (int i = 0; i < 1 << 17; ++i)
        filler += "é";
    LayoutPlan plan;
    for (int r = 0; r < LayoutPlan::rows; ++r)
        plan.grid.push_back("~#" + filler);
    LayoutPlan::Cells cells = plan.cells();
    for (int r = 0; r < LayoutPlan::rows; ++r) {
        for (int c = 0; c < LayoutPlan::columns; ++c)
            ASSERT_EQ(plan.cell(c, r), c == 0 ? '~' : c == 1 ? '#'
                                                             : '?');
        EXPECT_EQ(cells[std::size_t(r)][1], '#');
    }
    // Unknown characters read as "."; the window that best matches the row above is the first.
    std::string above = "~#" + std::string(22, '.');
    EXPECT_EQ(LayoutPlan::normalize(plan.grid[0], std::string_view(above)), above);
    // Without a row above the window comes from the middle of the text, so the mark at the far end
    // is not in it.
    EXPECT_EQ(LayoutPlan::normalize(filler + "~", std::nullopt), std::string(24, '.'));
}

TEST(LayoutPlan, StripRow)
{
    struct Case {
        const char* row;
        const char* stripped;
    };
    // A leading number and its bar are dropped, as are a closing bar and the blanks inside. "row
    // 7" is not a plain number, so that label stays and loses just its blank. Tabs go at the ends
    // but not in the middle.
    const Case cases[] = {
        { "07| ~~..TT..|", "~~..TT.." },
        { "|....|", "...." },
        { "row 7|...|", "row7|..." },
        { "  12 |~ ~|  ", "~~" },
        { "\t3|##\t", "##" },
        { "3\t|##", "3\t|##" }, // a tab is not a blank
        { "####", "####" },
        { "", "" },
        { "|", "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(LayoutPlan::stripRow(c.row), c.stripped) << c.row;
}

TEST(LayoutPlan, NormalizeFitsTo24)
{
    struct Case {
        std::string row;
        std::optional<std::string> above;
        std::string expected;
    };
    const std::string above = rowAbove();
    // The first row has the right length and shows the character repair alone: t and b become
    // capitals, R becomes r, and unknown characters become dots.
    const Case cases[] = {
        { "tTbBR?9" + std::string(17, '.'), std::nullopt, "TTBBr.." + std::string(17, '.') },
        // 26 characters: offsets 0, 1, 2 score 20, 22, 22 against the row above: offset 1.
        { "..." + std::string(10, '~') + std::string(13, '.'), above, ".." + std::string(10, '~') + std::string(12, '.') },
        // Offsets 0, 1, 2 score 23, 23, 22: the first best wins.
        { std::string(12, '~') + "#" + std::string(13, '.'), above, std::string(12, '~') + "#" + std::string(11, '.') },
        { "#" + above + "#", above, above },
        { "~" + std::string(20, '.') + "#", std::nullopt, "~~" + std::string(20, '.') + "##" }, // 22: one each side
        { "~" + std::string(18, '.') + "#", std::nullopt, "~~~" + std::string(18, '.') + "###" },
        { std::string(22, '.') + "#", std::nullopt, std::string(22, '.') + "##" }, // 23: the extra one at the end
        { "~" + std::string(21, '.') + "#", std::string(), "~" + std::string(21, '.') + "##" }, // empty above: k = 0
        { "", std::nullopt, std::string(24, '.') },
        { std::string(30, '#'), std::string(), std::string(24, '#') },
    };
    for (const Case& c : cases) {
        // The view points into the case's own string, which outlives the call. No row above and an
        // empty one are different inputs: the first centres the window or padding, the second puts
        // the window at offset 0 and the padding at the end.
        std::optional<std::string_view> aboveView;
        if (c.above)
            aboveView = *c.above;
        std::string fitted = LayoutPlan::normalize(c.row, aboveView);
        EXPECT_EQ(fitted, c.expected) << c.row;
        EXPECT_EQ(fitted.size(), 24u);
    }
    // A 20-character row with no row above: 2 copies of the first in front, 2 of the last behind.
    EXPECT_EQ(LayoutPlan::normalize("~" + std::string(18, '.') + "B", std::nullopt), "~~~" + std::string(18, '.') + "BBB");
}

TEST(LayoutPlan, WindowScoring)
{
    std::string above = std::string(12, '.') + std::string(12, '#');
    // The same row is fitted twice. With the row above, offset 2 wins with 24 matches; without it
    // the spare two characters are split evenly, which gives offset 1.
    std::string row = "~~" + std::string(12, '.') + std::string(12, '#'); // 26: offset 2 matches fully
    EXPECT_EQ(LayoutPlan::normalize(row, std::string_view(above)), above);
    EXPECT_EQ(LayoutPlan::normalize(row, std::nullopt), "~" + std::string(12, '.') + std::string(11, '#'));
}

TEST(LayoutPlan, CustomPropDerivedMembers)
{
    struct Case {
        const char* name;
        const char* size;
        LayoutPlan::CustomProp::Size art;
        int tiles, depth;
    };
    // The footprint follows from the size word alone, the art from name and size together.
    // "Flagship" is not taken for a ship: it gets tall 32 x 70 art where "Pirate Ship" gets 64 x
    // 48. The size word is case-sensitive, so "Small" falls back to the medium footprint of 3 by
    // 2.
    const Case cases[] = {
        { "Giant Lighthouse", "large", { 56, 128 }, 6, 4 },
        { "Pirate Ship", "medium", { 64, 48 }, 3, 2 },
        { "Flagship", "medium", { 32, 70 }, 3, 2 },
        { "Pirate Ship", "house", { 76, 78 }, 4, 3 },
        { "Old Tower", "small", { 20, 40 }, 1, 1 },
        { "Rowboat", "small", { 24, 30 }, 1, 1 },
        { "Sunken Wreck", "large", { 128, 88 }, 6, 4 },
        { "Fountain", "large", { 108, 120 }, 6, 4 },
        { "Fountain", "Small", { 44, 54 }, 3, 2 },
        { "DRAGON", "medium", { 64, 48 }, 3, 2 },
    };
    for (const Case& c : cases) {
        LayoutPlan::CustomProp prop { c.name, "", 0, 0, c.size, std::nullopt };
        EXPECT_EQ(prop.artSize(), c.art) << c.name << " " << c.size;
        EXPECT_EQ(prop.footTiles(), c.tiles) << c.size;
        EXPECT_EQ(prop.footDepth(), c.depth) << c.size;
    }

    struct KeyCase {
        const char* name;
        const char* key;
    };
    // A run of blanks or punctuation becomes one dash and none is left at the ends, while letters
    // outside ASCII are kept and put in lower case. A name of punctuation alone gives an empty
    // key.
    const KeyCase keys[] = {
        { "Witch's Hut!", "witch-s-hut" },
        { "Old  Mill", "old-mill" },
        { "Dragon's Statue", "dragon-s-statue" },
        { "?!...", "" },
        { "Tower 2", "tower-2" },
        { "Café Ünter", "café-ünter" },
    };
    for (const KeyCase& c : keys)
        EXPECT_EQ((LayoutPlan::CustomProp { c.name, "", 0, 0, "small", std::nullopt }).key(), c.key) << c.name;
}

TEST(LayoutPlan, JsonRoundTripAndRequiredKeys)
{
    // Optional members are set in part: biome, decor and forest have values, light has none.
    // forest is false on purpose, as a written false must not be confused with an absent value.
    LayoutPlan plan = fullPlan();
    plan.props = { { "old stone well", 12, 15 } };
    plan.customs = { { "Bell", "a bronze bell", 5, 6, "small", std::nullopt } };
    plan.biome = "eastTemple";
    plan.decor = std::vector<LayoutPlan::CustomProp> { { "coral", "pink coral", 0, 0, "small", 8 } };
    plan.forest = false;
    nlohmann::json json = plan.toJson();
    EXPECT_FALSE(json.contains("light"));
    EXPECT_FALSE(json["customs"][0].contains("count"));
    Result<LayoutPlan> read = LayoutPlan::fromJson(json);
    ASSERT_TRUE(read.ok()) << read.error().message;
    EXPECT_EQ(*read, plan);
    // Equal plans must hash alike for use in hashed containers.
    EXPECT_EQ(std::hash<LayoutPlan> {}(*read), std::hash<LayoutPlan> {}(plan));
    // An empty decor list and no list at all are different states, and both equality and the hash
    // keep them apart.
    LayoutPlan emptyDecor = plan;
    emptyDecor.decor = std::vector<LayoutPlan::CustomProp> {};
    LayoutPlan noDecor = plan;
    noDecor.decor.reset();
    EXPECT_NE(emptyDecor, noDecor);
    EXPECT_NE(std::hash<LayoutPlan> {}(emptyDecor), std::hash<LayoutPlan> {}(noDecor));

    nlohmann::json withoutDecor = json;
    withoutDecor.erase("decor");
    ASSERT_TRUE(LayoutPlan::fromJson(withoutDecor).ok());
    // The missing key reads back as no list, not as an empty one.
    EXPECT_FALSE(LayoutPlan::fromJson(withoutDecor)->decor);

    for (const char* required : { "grid", "props", "customs" }) {
        // Each round starts from a full copy, so a refusal can be blamed on the one key taken out.
        nlohmann::json missing = json;
        missing.erase(required);
        EXPECT_FALSE(LayoutPlan::fromJson(missing).ok()) << required;
    }
    nlohmann::json badProp = json;
    badProp["props"][0].erase("r");
    EXPECT_FALSE(LayoutPlan::fromJson(badProp).ok());
    nlohmann::json badForest = json;
    // The number 1 does not pass for true.
    badForest["forest"] = 1;
    EXPECT_FALSE(LayoutPlan::fromJson(badForest).ok());
}
