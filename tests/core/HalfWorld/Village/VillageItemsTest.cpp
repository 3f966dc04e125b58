/*
 * These tests check which props stand in the village, where they stand and which sprite each one
 * uses. One map and one item list are built on first use and shared. Sprites are looked up by name
 * and compared by the address of their canvas, which works only after the list has been built. The
 * fixed items are checked at exact positions, while the seeded ferns and trees are held to limits
 * and to the rules for free ground, which are also tried directly on a small map.
 */
#include "core/HalfWorld/Village/VillageItems.h"
#include "core/HalfWorld/Buildings/Cottage.h"
#include "core/HalfWorld/Foundation/Theme.h"
#include "core/HalfWorld/MapGen/WorldMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace dioravel {
namespace {

using VillageItems::Item;

const WorldMap& villageMap()
{
    static const WorldMap map(Theme::village());
    return map;
}

const std::vector<Item>& villageList()
{
    // Built once from the shared map. Pointers into this list stay valid for the whole run because
    // it is never changed afterwards.
    static const std::vector<Item> list = VillageItems::items(villageMap());
    return list;
}

// The items standing exactly at (x, y) tiles of a map with tile size t.
std::vector<const Item*> at(const std::vector<Item>& list, double x, double y, double t = 32)
{
    // The results point into the list passed in, so that list must outlive them.
    std::vector<const Item*> found;
    for (const Item& item : list) {
        // Exact comparison of doubles works because the expected position is the same product of
        // tile position and tile size. A value reached by other arithmetic could miss by the last
        // bit.
        if (item.x == x * t && item.y == y * t)
            found.push_back(&item);
    }
    return found;
}

// The sprite the list drew under this name.
PropArt cached(const std::string& name)
{
    // Called only for its effect: building the list draws the sprites that are looked up next.
    villageList();
    // The function passed here stands in for drawing and should not run. If it does, the name was
    // unknown: the test fails, and the one-pixel sprite lets it continue to its end.
    return VillageItems::art(name, [&]() -> PropArt {
        ADD_FAILURE() << name << " was not drawn by the list";
        return PropArt(std::make_shared<Canvas>(1, 1), 0, 0, {}, {});
    });
}

TEST(VillageItems, TheSameMapGivesTheSameListWithTheSameSprites)
{
    std::vector<Item> again = VillageItems::items(villageMap());
    const std::vector<Item>& first = villageList();
    // Must stop the test on failure, because the loop below indexes both lists with the same i.
    ASSERT_EQ(again.size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(again[i].x, first[i].x) << i;
        EXPECT_EQ(again[i].y, first[i].y) << i;
        // Equal addresses mean that the second list reused the sprites instead of drawing them
        // again.
        EXPECT_EQ(again[i].art.canvas, first[i].art.canvas) << i;
    }
    EXPECT_TRUE(std::ranges::is_sorted(first, {}, &Item::y));
}

TEST(VillageItems, FixedItemsAndGardenPostsStandAtTheirPlaces)
{
    const std::vector<Item>& list = villageList();
    struct Case {
        const char* name;
        double x, y;
    };
    const Case cases[] = {
        { "cottage1", 44.5, 12.4 },
        { "arch", 7.7, 7 },
        { "stall", 21.5, 30.6 },
        { "well", 31.4, 31.6 },
        { "laundry", 48, 29.6 },
        { "fence176", 48.06, 33.4 },
        { "oak31-0.9-90-216", 41.6, 25 },
        { "oak13-0.8-226-0", 48.2, 7.4 },
        { "oak8-0.85-157-0", 25.5, 14.2 },
        { "bush5-148", 28.5, 7.2 },
        { "col46", 35.4, 6 },
        { "mill", 58.4, 28.6 },
    };
    for (const Case& c : cases) {
        auto found = at(list, c.x, c.y);
        ASSERT_EQ(found.size(), 1u) << c.name;
        EXPECT_EQ(found[0]->art.canvas, cached(c.name).canvas) << c.name;
    }
    EXPECT_EQ(at(list, 34.6, 14.7)[0]->art.canvas, at(list, 37, 23.6)[0]->art.canvas) << "the second signpost shares the first's sprite";

    PropArt post = cached("post");
    int posts = 0;
    for (const Item& item : list)
        posts += item.art.canvas == post.canvas;
    EXPECT_EQ(posts, 10);
    // Five posts on each side of the garden make the ten counted above. The sum v + 3 is left
    // unevaluated because the positions are compared exactly and a rounded literal could differ in
    // the last bit.
    for (double v : { 31.0, 31.55, 32.1, 32.65, 33.2 }) {
        EXPECT_EQ(at(list, 45.2, v + 3).size(), 1u) << v;
        EXPECT_EQ(at(list, 50.85, v + 3).size(), 1u) << v;
    }
}

TEST(VillageItems, TheMillSendsNoSmokeAndDoesNotSway)
{
    PropArt mill = cached("mill");
    EXPECT_TRUE(mill.smoke.empty());
    EXPECT_EQ(mill.sway, 0);
    EXPECT_FALSE(mill.glow.empty());
    EXPECT_EQ(mill.canvas->width(), 188);
}

TEST(VillageItems, ListOrderKeepsEqualYInPlacementOrder)
{
    const std::vector<Item>& list = villageList();
    // Returns the list's size when nothing stands there, so a missing first item fails the
    // comparisons below.
    auto index = [&](double x, double y) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i].x == x * 32 && list[i].y == y * 32)
                return i;
        }
        return list.size();
    };
    // Both fences have y = 36.95, so sorting by y alone does not decide between them. The sort has
    // to be stable to keep the order of placement.
    EXPECT_LT(index(46.3, 36.95), index(49.75, 36.95)) << "fences 59 and 60";
    EXPECT_LT(index(45.2, 34), index(50.85, 34)) << "the left post first";
}

TEST(VillageItems, SeededItemsAreFernsAndBeltTreesOnFreeGround)
{
    const std::vector<Item>& list = villageList();
    const WorldMap& map = villageMap();
    std::set<const Canvas*> ferns;
    for (int n = 0; n < 4; ++n)
        ferns.insert(cached("fern" + std::to_string(n)).canvas.get());
    std::size_t fernCount = 0;
    for (const Item& item : list)
        fernCount += ferns.contains(item.art.canvas.get());
    EXPECT_GT(fernCount, 0u);
    EXPECT_LE(fernCount, 70u);
    // What is neither fixed nor a fern must be a belt tree. The limit of 199 is the number of belt
    // candidates, and it would also catch the huge value that results if the unsigned subtraction
    // wrapped.
    std::size_t trees = list.size() - 78 - fernCount;
    EXPECT_GT(trees, 0u);
    EXPECT_LE(trees, 199u);

    // Every seeded item stands on unpaved flat ground outside the garden.
    std::vector<Item> fixed = VillageItems::items(WorldMap(Theme::village(), 32, 0, 0)); // nothing is free
    ASSERT_EQ(fixed.size(), 78u) << "only the fixed items and posts on a map without ground";
    // Fixed items are recognised by their exact position, since they do not have to obey the rules
    // for free ground.
    std::set<std::pair<double, double>> fixedSpots;
    for (const Item& item : fixed)
        fixedSpots.insert({ item.x, item.y });
    for (const Item& item : list) {
        if (fixedSpots.contains({ item.x, item.y }))
            continue;
        // The conversion drops the fraction, so x = 100 falls in column 3. The position must be on
        // the map before the tiles are indexed with it.
        int c = int(item.x / 32);
        int r = int(item.y / 32);
        ASSERT_TRUE(map.contains(c, r));
        EXPECT_TRUE(isLand(map.tiles[std::size_t(r)][std::size_t(c)]) && !map.isCobble(c, r)) << item.x << "," << item.y;
        // The garden covers columns 44 to 51 and rows 32 to 37. Its right and bottom edges, 52 and
        // 38, are already outside.
        EXPECT_FALSE(item.x >= 44 * 32 && item.x < 52 * 32 && item.y >= 32 * 32 && item.y < 38 * 32) << item.x << "," << item.y;
    }
}

TEST(VillageItems, BeltCandidatesComeFromFusedSteps)
{
    auto spots = VillageItems::beltCandidates();
    ASSERT_EQ(spots.size(), 199u);
    EXPECT_EQ(spots[0], std::pair(0.8, 1.2));
    EXPECT_EQ(spots[1], std::pair(0.8 + 1.1, 2.6));
    // A fused step rounds once, while a separate product and sum round twice and may differ in the
    // last bit. For step 28 the value is about 0.8 + 64.4 = 65.2.
    EXPECT_EQ(spots[56].first, std::fma(2.3, 28, 0.8)) << "the last top value";
    EXPECT_EQ(spots[58], std::pair(0.8, 41.4));
    EXPECT_EQ(spots[114], std::pair(1.2, 4.0));
    EXPECT_EQ(spots[148], std::pair(63.2, 4.0));
    // Step 16 gives about 4 + 36.8 = 40.8. The 0.5 is added afterwards with a rounding of its own.
    EXPECT_EQ(spots[198], std::pair(61.4, std::fma(2.3, 16, 4) + 0.5));
}

TEST(VillageItems, SixteenPixelTilesHalveTheFixedPositions)
{
    // Items are stored in pixels, so the same place in tiles has half the coordinate: 44.5 tiles
    // are 712 pixels here and 1424 at the usual size.
    WorldMap small(Theme::village(), 16, 66, 42);
    std::vector<Item> list = VillageItems::items(small);
    EXPECT_EQ(at(list, 44.5, 12.4, 16).size(), 1u);
    EXPECT_EQ(at(list, 58.4, 28.6, 16).size(), 1u);
    EXPECT_EQ(at(list, 45.2, 34, 16).size(), 1u);
}

TEST(VillageItems, FreeSpotTestJudgesProbesPathsGardenAndNeighbours)
{
    // An open field of 32-pixel tiles with one path along row 5 and one cobbled tile at (8, 8).
    WorldMap map(Theme::village(), 32, 20, 42);
    // The path runs along y = 176, the middle of row 5, across the full 640 pixels. Tiles and
    // cobbles are indexed by row first, so the water lies in column 2 of row 12.
    map.paths = { { { 0, 176 }, { 640, 176 } } };
    map.cobble[8][8] = true;
    map.tiles[12][2] = Tile::water;
    PropArt block(std::make_shared<Canvas>(100, 10), 50, 8, {}, { 10, 20 });
    std::vector<Item> one = { { block, 300, 600 } };
    struct Case {
        const char* what;
        double x, y, margin;
        bool items, open;
    };
    // The left probe lies at x - margin. 20 - 30 = -10 truncates to column 0, while 10 - 42 = -32
    // gives column -1 and is rejected. The path needs 22 + 0.6 * 30 = 40 pixels, and a distance of
    // exactly 40 still passes, as does an item exactly at its reach.
    const Case cases[] = {
        { "open ground", 300, 400, 30, false, true },
        { "a probe less than a tile left of the map judges column 0", 20, 400, 30, false, true },
        { "a probe a tile or more left of the map", 10, 400, 42, false, false },
        { "a probe below the map", 300, 1340, 30, false, false },
        { "a probe on water", 2 * 32 + 16, 12 * 32 + 16 + 14, 30, false, false },
        { "a cobbled tile under the centre", 8 * 32 + 16, 8 * 32 + 16, 4, false, false },
        { "exactly radius + 0.6 margin from the path", 300, 176 + 40, 30, false, true },
        { "closer to the path", 300, 176 + 39.9, 30, false, false },
        { "an item exactly its reach away across", 332, 600, 30, true, true },
        { "an item just inside its reach across", 331.9, 600, 30, true, false },
        { "an item exactly its reach away in y", 300, 634, 30, true, true },
        { "an item just inside its reach in y", 300, 633.9, 30, true, false },
    };
    // The block is passed only to the cases about neighbours, so it cannot decide the others.
    for (const Case& c : cases)
        EXPECT_EQ(VillageItems::isOpen(map, c.x, c.y, c.margin, c.items ? one : std::vector<Item> {}), c.open) << c.what;

    WorldMap wide(Theme::village(), 32, 66, 42);
    // Without paths, the path test cannot reject a spot, which leaves the garden's edges to decide
    // the next three checks.
    wide.paths.clear();
    EXPECT_FALSE(VillageItems::isOpen(wide, 44 * 32, 32 * 32, 4, {})) << "the garden's top-left edge";
    EXPECT_TRUE(VillageItems::isOpen(wide, 52 * 32, 34 * 32, 4, {})) << "its right edge";
    EXPECT_TRUE(VillageItems::isOpen(wide, 46 * 32, 38 * 32, 4, {})) << "its bottom edge";
    EXPECT_TRUE(VillageItems::isOpen(wide, 10 * 32, 10 * 32, 30, {})) << "a map without paths passes the path test";
}

}
}
