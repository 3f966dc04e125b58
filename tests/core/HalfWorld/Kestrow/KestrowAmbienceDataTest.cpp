/*
 * Checks what is derived from a campus map for its ambience: footpath cells, lamps on wide paths,
 * and lit or dark windows on buildings. Small maps are painted pixel by pixel with colour, depth
 * and walkability, then passed through the analyse helper, so each expected cell or window can be
 * worked out by hand. Paths are counted in cells of 4 x 4 pixels and windows in slots of 6 x 6.
 * The last test reads the building rectangles from JSON.
 */
#include "core/HalfWorld/Kestrow/KestrowAmbienceData.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/SmallCampus.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace dioravel {
namespace {

using test::SmallCampus;

// Inputs is filled by position, so the order here must follow its fields. Without buildings only
// paths and lamps are of interest.
KestrowAmbienceData analyse(const SmallCampus& campus, std::map<std::string, Rect> buildings = {})
{
    KestrowAmbienceData::Inputs inputs { campus.width, campus.height, campus.picture.pixels, campus.depth, campus.walk,
        campus.crowns };
    return KestrowAmbienceData::analyse(inputs, std::move(buildings));
}

// Turns the row-by-row cell indexes into column and row. With 12 columns, index 14 becomes (2, 1).
std::vector<std::pair<int, int>> pathCells(const KestrowAmbienceData& data)
{
    std::vector<std::pair<int, int>> cells;
    for (std::int32_t i : data.pathCells)
        cells.emplace_back(i % data.cols, i / data.cols);
    return cells;
}

TEST(KestrowAmbienceDataTest, AFootpathCellNeedsThreeOfItsFourSamplesOnGreyWalkableGround)
{
    struct Case {
        const char* what;
        std::uint8_t rgb[3];
        std::uint16_t depth;
        std::uint8_t walk;
        int samples; // of the middle cell's four
        bool path;
    };
    // Each limit is tested on both sides. The weighted sum 3R + 6G + B may be 1180 but not 1170,
    // and 2329 but not 2330. The largest and smallest channel may lie 30 apart (180 and 150) but
    // not 31.
    const Case cases[] = {
        { "four samples", { 170, 168, 162 }, 0, 1, 4, true },
        { "three samples", { 170, 168, 162 }, 0, 1, 3, true },
        { "two samples", { 170, 168, 162 }, 0, 1, 2, false },
        { "raised", { 170, 168, 162 }, 7, 1, 4, false },
        { "not walkable", { 170, 168, 162 }, 0, 0, 4, false },
        { "darkest grey (3R + 6G + B = 1180)", { 118, 118, 118 }, 0, 1, 4, true },
        { "too dark", { 117, 117, 117 }, 0, 1, 4, false },
        { "brightest grey (2329)", { 233, 233, 232 }, 0, 1, 4, true },
        { "too bright", { 233, 233, 233 }, 0, 1, 4, false },
        { "spread of 30", { 180, 165, 150 }, 0, 1, 4, true },
        { "spread of 31", { 181, 165, 150 }, 0, 1, 4, false },
    };
    for (const Case& c : cases) {
        // A 3 x 3 block of footpath cells whose middle cell is the one tested.
        SmallCampus campus(12, 12);
        // The eight cells around the middle one stay footpath, so it cannot be lost for want of
        // neighbours and only its own samples decide.
        campus.pathCells(0, 0, 3, 3);
        // Lawn that is flat and walkable: the samples not painted afterwards fail by colour alone.
        campus.fill(4, 4, 8, 8, SmallCampus::lawn, 0, 1);
        // The cell starts at pixel 4, so these are the pixels at offsets 1 and 3 in each
        // direction.
        const int samples[4][2] = { { 5, 5 }, { 7, 5 }, { 5, 7 }, { 7, 7 } };
        for (int s = 0; s < c.samples; ++s)
            campus.fill(samples[s][0], samples[s][1], samples[s][0] + 1, samples[s][1] + 1, c.rgb, c.depth, c.walk);
        EXPECT_EQ(analyse(campus).isPath(1, 1), c.path) << c.what;
    }
}

TEST(KestrowAmbienceDataTest, CellsWithFewerThanTwoFootpathNeighboursAreCleanedAway)
{
    SmallCampus campus(48, 24);
    campus.pathCells(1, 1, 6, 2); // a straight path one cell wide: its ends have one neighbour
    campus.pathCells(9, 4, 10, 5); // alone
    campus.pathCells(8, 1, 9, 2); // one neighbour each
    campus.pathCells(9, 1, 10, 2);
    KestrowAmbienceData data = analyse(campus);
    EXPECT_EQ(data.cols, 12);
    EXPECT_EQ(data.rows, 6);
    // Neighbours are counted before anything is removed. Of columns 1 to 5 only the two ends go;
    // columns 2 and 4 stay, although each is left with a single neighbour.
    EXPECT_EQ(pathCells(data), (std::vector<std::pair<int, int>> { { 2, 1 }, { 3, 1 }, { 4, 1 } }));
}

TEST(KestrowAmbienceDataTest, LampsStandOnPathsTwoCellsWideNearestTheBlockMiddle)
{
    SmallCampus narrow(128, 128);
    narrow.pathCells(0, 8, 32, 9);
    EXPECT_TRUE(analyse(narrow).lamps.empty());

    // Two cells wide along rows 3 and 4: in each 16 x 16 block the nearest to (8, 8) with four
    // neighbours is column 8 of row 4; the last block, cut short by the edge, still gets one.
    SmallCampus wide(136, 64);
    wide.pathCells(0, 3, 34, 5);
    // Lamps stand at the middle of their cell: column 8, row 4 gives 8 * 4 + 2 = 34 and 4 * 4 + 2
    // = 18. In the last block column 33 touches the map's edge and has only three neighbours, so
    // column 32 is taken, at 130.
    EXPECT_EQ(analyse(wide).lamps, (std::vector<Point> { { 34, 18 }, { 98, 18 }, { 130, 18 } }));
}

// A building of w x h map pixels in the middle of a map whose every raised pixel is a lit window.
KestrowAmbienceData litBuilding(int w, int h)
{
    SmallCampus campus(w + 40, h + 40);
    const std::uint8_t lit[3] = { 236, 196, 92 };
    campus.fill(20, 20, 20 + w, 20 + h, lit, 1, 0);
    // The casts are needed because braces do not allow an int variable to narrow to a double.
    return analyse(campus, { { "Hall", Rect { 20, 20, double(w), double(h) } } });
}

TEST(KestrowAmbienceDataTest, ABuildingGetsOneWindowASlotUpToItsTarget)
{
    struct Case {
        int w, h;
        std::size_t windows;
    };
    // The counts fit one window for every 900 square pixels: 100 x 54 gives 6 and 300 x 300 gives
    // 100. The 30 x 30 building still gets 6 instead of 1, and the 700 x 600 one gets none
    // although all of it is lit.
    const Case cases[] = { { 700, 600, 0 }, { 100, 54, 6 }, { 300, 300, 100 }, { 30, 30, 6 } };
    for (const Case& c : cases) {
        KestrowAmbienceData data = litBuilding(c.w, c.h);
        EXPECT_EQ(data.windows.size(), c.windows) << c.w << " x " << c.h;
        for (const KestrowAmbienceData::Window& window : data.windows)
            EXPECT_EQ(window.group, 0);
        std::vector<std::pair<int, int>> slots;
        for (const auto& window : data.windows)
            slots.emplace_back(int(window.at.x) / 6, int(window.at.y) / 6);
        // Sorting brings equal slots together, since adjacent_find compares only neighbours.
        std::sort(slots.begin(), slots.end());
        EXPECT_EQ(std::adjacent_find(slots.begin(), slots.end()), slots.end()) << "two windows in one slot";
    }
}

TEST(KestrowAmbienceDataTest, DarkWindowsNeedBrightRaisedWallTwoPixelsAside)
{
    const std::uint8_t wall[3] = { 196, 182, 156 };
    const std::uint8_t pane[3] = { 48, 60, 80 };
    // Each channel is about 77 % of the wall's, while those of the pane lie between 24 % and 51 %.
    const std::uint8_t dim[3] = { 150, 140, 120 }; // not darker than 70 % of the wall
    struct Case {
        const char* what;
        const std::uint8_t (&pixel)[3];
        bool groundAside;
        bool some;
    };
    const Case cases[] = {
        { "dark panes in a wall", pane, false, true },
        { "panes barely darker", dim, false, false },
        { "ground two pixels to the left", pane, true, false },
    };
    for (const Case& c : cases) {
        // Rows of one-pixel panes every 6 pixels, each in a slot of its own.
        SmallCampus campus(200, 200);
        campus.fill(20, 20, 180, 180, wall, 1, 0);
        for (int y = 23; y < 177; y += 6) {
            for (int x = 23; x < 177; x += 6) {
                campus.fill(x, y, x + 1, y + 1, c.pixel, 1, 0);
                // Only the depth changes and the wall colour stays, so the pane is refused for the
                // missing height. One bad side is enough, as the right side is still raised wall.
                if (c.groundAside)
                    campus.fill(x - 2, y, x - 1, y + 1, wall, 0, 0);
            }
        }
        KestrowAmbienceData data = analyse(campus, { { "Hall", Rect { 20, 20, 160, 160 } } });
        // About a third of the candidates, in all three groups.
        if (c.some) {
            EXPECT_GT(data.windows.size(), 6u) << c.what;
            // There are 26 x 26 = 676 panes, so the limit comes from the building's size and not
            // from a lack of candidates: 160 * 160 / 900 is 28.
            EXPECT_LE(data.windows.size(), 28u) << c.what;
            for (int group : { 0, 1, 2 })
                EXPECT_TRUE(std::any_of(data.windows.begin(), data.windows.end(), [&](const auto& w) { return w.group == group; }))
                    << c.what << " group " << group;
        } else {
            EXPECT_TRUE(data.windows.empty()) << c.what;
        }
    }
}

TEST(KestrowAmbienceDataTest, ASlotTakenByAnEarlierNameIsSkippedForTheLater)
{
    SmallCampus campus(120, 60);
    const std::uint8_t lit[3] = { 236, 196, 92 };
    campus.fill(18, 18, 24, 24, lit, 1, 0); // one slot, (3, 3), inside both grown rectangles
    // The map sorts by name, so the order written here does not matter. Each rectangle grows by
    // one pixel on every side, which is why "A Hall" at 20 starts from 19.
    KestrowAmbienceData data = analyse(campus, { { "B Hall", Rect { 18, 18, 10, 10 } }, { "A Hall", Rect { 20, 20, 10, 10 } } });
    ASSERT_EQ(data.windows.size(), 1u);
    // "A Hall" comes first by name and searches from (19, 19); "B Hall" would have begun at (18, 18).
    EXPECT_EQ(data.windows[0].at, (Point { 19, 19 }));
}

TEST(KestrowAmbienceDataTest, MismatchedOrTinyInputsGiveNoCells)
{
    SmallCampus campus(16, 16);
    campus.pathCells(0, 0, 4, 4);
    // The map would be footpath throughout, but its walk data has 10 values where 16 x 16 are
    // needed, so the empty result can only come from the mismatch.
    KestrowAmbienceData::Inputs shortWalk { 16, 16, campus.picture.pixels, campus.depth,
        std::span(campus.walk).first(10), {} };
    EXPECT_TRUE(KestrowAmbienceData::analyse(shortWalk, {}).pathCells.empty());

    // Three pixels are less than one cell, so there are no columns, however tall the map is.
    SmallCampus tiny(3, 40);
    tiny.fill(0, 0, 3, 40, SmallCampus::paving, 0, 1);
    KestrowAmbienceData data = analyse(tiny);
    EXPECT_EQ(data.cols, 0);
    EXPECT_TRUE(data.pathCells.empty());
    EXPECT_TRUE(data.lamps.empty());
}

TEST(KestrowAmbienceDataTest, ReadsBuildingRectanglesTheLaterOfTwoNamesWinning)
{
    test::TempFolder temp;
    dioravel::testing::writeFile(temp / "buildings.json", R"({"buildings": [
        {"name": "Hall", "x": 10, "y": 20, "w": 4, "h": 6},
        {"name": "Lab", "x": 0, "y": 0, "w": 2, "h": 2},
        {"name": "Hall", "x": 100, "y": 50, "w": 40, "h": 30}]})");
    auto rects = KestrowAmbienceData::readBuildings(temp.path());
    ASSERT_EQ(rects.size(), 2u);
    // The file gives the middle of a building and the result its corner: 100 - 40 / 2 = 80 and 50
    // - 30 / 2 = 35. The first "Hall" would have given (8, 17).
    EXPECT_EQ(rects["Hall"], (Rect { 80, 35, 40, 30 }));
    EXPECT_EQ(rects["Lab"], (Rect { -1, -1, 2, 2 }));

    test::CapturedLog log;
    // A width that is not a whole number makes the reading give no buildings at all, with one log
    // line that names the file, the building's index and the key.
    dioravel::testing::writeFile(temp / "buildings.json", R"({"buildings": [{"name": "Hall", "x": 1, "y": 2, "w": 4.5, "h": 6}]})");
    EXPECT_TRUE(KestrowAmbienceData::readBuildings(temp.path()).empty());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("buildings.json: building 0: \"w\""), std::string::npos) << log.lines[0];
}

}
}
