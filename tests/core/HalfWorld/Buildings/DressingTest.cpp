/*
 * Checks how small props are set beside buildings and how many of each there may be. Most tests
 * put blank pictures of chosen sizes on a flat map of one tile kind, run Dressing::dress, and
 * split the result with propsOf, which relies on the given items coming first. Placement depends
 * on the seed in the map's theme, so tests that vary it work on a copy of the map. The last two
 * tests check the cap on counts and the prop pictures themselves.
 */
#include "core/HalfWorld/Buildings/Dressing.h"
#include "core/HalfWorld/Foundation/PaintContext.h"
#include "core/HalfWorld/Judgement/WorldPaintContext.h"
#include "core/HalfWorld/MapGen/WorldMap.h"

#include "DrawingWorld.h"

#include <gtest/gtest.h>

#include <map>

using namespace dioravel;

namespace {

constexpr int tile = 16;

// The canvas is left blank, as the tests turn on its size, the blocker's width and the flags, not
// on its pixels. The foot is at (width / 2, height - 2), so (20, 38) for a 40 x 40 house.
PropArt building(int width, int height, double blocker)
{
    return PropArt(std::make_shared<Canvas>(width, height), width / 2, height - 2, { 0, 0, 10, 3 }, { blocker, 10 });
}

PropArt house() { return building(40, 40, 30); }

WorldMap field(const Theme& theme, int cols = 40, int rows = 30, Tile ground = Tile::lower)
{
    WorldMap map(theme, tile, cols, rows);
    for (auto& row : map.tiles)
        std::fill(row.begin(), row.end(), ground);
    return map;
}

// `given` must be the number of items passed to dress; the props are all that follows them.
std::vector<PlacedItem> propsOf(const std::vector<PlacedItem>& dressed, std::size_t given)
{
    return { dressed.begin() + std::ptrdiff_t(given), dressed.end() };
}

// A row of houses 80 pixels apart, far enough that each is dressed on its own.
std::vector<PlacedItem> houses(int count, PropArt art = house())
{
    // Seven to a row: item 7 starts the second row at x = 80, y = 60 + 70 = 130.
    std::vector<PlacedItem> items;
    for (int i = 0; i < count; ++i)
        items.push_back({ art, 80.0 + 80 * (i % 7), 60.0 + 70 * (i / 7) });
    return items;
}

}

TEST(Dressing, KeepsTheItemsAndDressesOnlyWideBuiltOnes)
{
    const Theme theme = test::worldIn(LightKind::day);
    const WorldPaintContext world = WorldPaintContext::of(theme.spec);
    const WorldMap map = field(theme);
    PropArt custom = house();
    custom.isCustom = true;
    PropArt natural = house();
    natural.natural = true;
    // Each fails one condition: 33 is too narrow a picture, 25 too narrow a blocker, and the last
    // two are wide enough but flagged.
    const PropArt passedOver[] { building(33, 40, 30), building(40, 40, 25), custom, natural };
    for (const PropArt& art : passedOver) {
        const std::vector<PlacedItem> items { { art, 200, 200 } };
        const std::vector<PlacedItem> dressed = Dressing::dress(items, map, world);
        ASSERT_EQ(dressed.size(), 1u);
        EXPECT_EQ(dressed[0].art.canvas, art.canvas);
        // Passed over without a draw: a house after it is dressed as if alone.
        const std::vector<PlacedItem> withHouse = Dressing::dress({ { art, 500, 400 }, { house(), 200, 200 } }, map, world);
        const std::vector<PlacedItem> alone = Dressing::dress({ { house(), 200, 200 } }, map, world);
        ASSERT_EQ(withHouse.size(), alone.size() + 1);
        // Index 0 of `alone` is the house itself, so its props start at 1. `withHouse` has one
        // more item in front, hence i + 1.
        for (std::size_t i = 1; i < alone.size(); ++i) {
            EXPECT_EQ(withHouse[i + 1].x, alone[i].x);
            EXPECT_EQ(withHouse[i + 1].y, alone[i].y);
        }
    }
    const std::vector<PlacedItem> dressed = Dressing::dress({ { house(), 200, 200 } }, map, world);
    ASSERT_GE(dressed.size(), 2u);
    ASSERT_LE(dressed.size(), 4u);
    for (const PlacedItem& prop : propsOf(dressed, 1)) {
        EXPECT_EQ(prop.art.blocker.w, 0);
        EXPECT_FALSE(prop.art.isCustom);
        EXPECT_FALSE(prop.art.natural);
        EXPECT_NEAR(prop.y, 200, 7);
    }
    EXPECT_TRUE(Dressing::dress({}, map, world).empty());
}

// A building 53 pixels high gets at most one prop, 12 to 18 pixels to either side and 1 pixel
// below its foot line. Of the six items only indexes 0, 2 and 4 may have one, hence the limit of
// 3.
TEST(Dressing, OnlyEveryOtherTallItemGetsOnePropAtItsSide)
{
    const Theme theme = test::worldIn(LightKind::day);
    const WorldPaintContext world = WorldPaintContext::of(theme.spec);
    const WorldMap map = field(theme);
    const std::vector<PlacedItem> items = houses(6, building(40, 53, 30));
    for (std::uint64_t seed = 0; seed < 10; ++seed) {
        WorldMap seeded = map;
        seeded.theme.spec.seed = seed;
        const std::vector<PlacedItem> props = propsOf(Dressing::dress(items, seeded, world), items.size());
        EXPECT_LE(props.size(), 3u);
        for (const PlacedItem& prop : props) {
            // The items are 80 pixels apart in one row, so no more than one can lie within 18
            // pixels of a prop and the owner is certain.
            const auto owner = std::find_if(items.begin(), items.end(), [&](const PlacedItem& item) { return std::abs(item.x - prop.x) <= 18; });
            ASSERT_NE(owner, items.end());
            EXPECT_EQ((owner - items.begin()) % 2, 0) << "the first, third and fifth tall items only";
            EXPECT_GE(std::abs(owner->x - prop.x), 12);
            EXPECT_EQ(prop.y, owner->y + 1);
        }
    }
}

TEST(Dressing, PropsStandOnTheItemsLevelOnly)
{
    const Theme theme = test::worldIn(LightKind::day);
    const WorldPaintContext world = WorldPaintContext::of(theme.spec);
    const std::vector<PlacedItem> items = houses(7);
    struct Case {
        Tile ground;
        Tile under; // the tile of each item's foot
        bool dressed;
    };
    const Case cases[] {
        { Tile::lower, Tile::lower, true },
        { Tile::upper, Tile::upper, true },
        { Tile::bridge, Tile::lower, true }, // bridges are level 0
        { Tile::lower, Tile::upper, false }, // a lone terrace tile
        { Tile::cliff, Tile::cliff, true }, // no level matches no level
        { Tile::stairs, Tile::stairs, false }, // stairs below every spot
        { Tile::water, Tile::water, false },
    };
    for (const Case& c : cases) {
        WorldMap map = field(theme, 40, 30, c.ground);
        // Only the tile under the foot is changed: the item at (80, 60) stands on column 5, row 3.
        // The tiles around it keep c.ground, so a prop's spot can differ in level from its item.
        for (const PlacedItem& item : items)
            map.tiles[std::size_t(int(item.y) / tile)][std::size_t(int(item.x) / tile)] = c.under;
        const std::size_t props = Dressing::dress(items, map, world).size() - items.size();
        // Counted over seven houses together, so one house left bare by chance doesn't fail a case
        // that should be dressed.
        EXPECT_EQ(props > 0, c.dressed) << int(c.ground) << " / " << int(c.under);
    }
}

TEST(Dressing, PropsKeepClearOfEachOtherAndServeThreeTimesEach)
{
    for (bool snow : { false, true }) {
        const Theme theme = test::worldIn(LightKind::day, snow);
        const WorldPaintContext world = WorldPaintContext::of(theme.spec);
        const WorldMap map = field(theme, 60, 40);
        const std::vector<PlacedItem> items = houses(35);
        const std::vector<PlacedItem> dressed = Dressing::dress(items, map, world);
        const std::vector<PlacedItem> props = propsOf(dressed, items.size());
        // Three uses each make 18 props from six makers, or 12 from four in snow. The 35 houses
        // offer more than enough spots to reach that limit.
        EXPECT_EQ(props.size(), snow ? 12u : 18u) << "every maker serves three times, then spots stay empty";
        // The canvas size identifies the maker here, which works only while no two makers share a
        // size: two alike would give a count of 6.
        std::map<std::pair<int, int>, int> bySize;
        for (const PlacedItem& prop : props)
            ++bySize[{ prop.art.canvas->width(), prop.art.canvas->height() }];
        for (auto [size, count] : bySize)
            EXPECT_EQ(count, 3) << size.first << "x" << size.second;
        for (std::size_t i = 0; i < dressed.size(); ++i) {
            // j starts no earlier than the first prop, so pairs of two given items are skipped.
            // Two things clash only when both distances are short: 8 across and 4 down clash, 8
            // across and 5 down do not.
            for (std::size_t j = std::max(i + 1, items.size()); j < dressed.size(); ++j)
                EXPECT_FALSE(std::abs(dressed[i].x - dressed[j].x) < 9 && std::abs(dressed[i].y - dressed[j].y) < 5) << i << " and " << j;
        }
        // The tally of uses must start anew on each call; if it lasted, the second call would find
        // the makers already spent.
        EXPECT_EQ(Dressing::dress(items, map, world).size(), dressed.size());
    }
}

TEST(Dressing, NoPropLeavesTheMapAtItsEdges)
{
    const Theme theme = test::worldIn(LightKind::day);
    const WorldPaintContext world = WorldPaintContext::of(theme.spec);
    const WorldMap map = field(theme, 12, 8);
    for (std::uint64_t seed = 0; seed < 40; ++seed) {
        WorldMap seeded = map;
        seeded.theme.spec.seed = seed;
        // Houses hugging the left and top edges, whose left-hand spots fall off the map.
        const std::vector<PlacedItem> items { { house(), 14, 30 }, { house(), 100, 6 }, { house(), 170, 120 } };
        for (const PlacedItem& prop : propsOf(Dressing::dress(items, seeded, world), items.size())) {
            // One tile stays free at the left, top and right. The map is 12 tiles or 192 pixels
            // wide, so x runs from 16 to below 176.
            EXPECT_GE(prop.x, tile);
            EXPECT_GE(prop.y, tile);
            EXPECT_LT(prop.x, (map.cols - 1) * tile);
        }
    }
}

TEST(Dressing, CapKeepsPlantsAndCapsTheRest)
{
    struct Case {
        const char* kind;
        int count;
        int capped;
    };
    const Case cases[] { { "Bamboo Grove", 9, 9 }, { "cacti", 7, 7 }, { "Palm", 5, 5 }, { "lantern", 8, 3 }, { "lantern", 2, 2 },
        { "Statue", 3, 3 }, { "reeds", 12, 12 }, { "", 4, 3 } };
    // Plant words are found inside a longer name and whatever the capitals, as in Bamboo Grove,
    // and such kinds keep their count. Others are held to 3: 8 lanterns become 3, while 2 stay 2.
    for (const Case& c : cases)
        EXPECT_EQ(Dressing::cap(c.kind, c.count), c.capped) << c.kind;
}

TEST(DressingProps, SizesFeetAndSway)
{
    const Theme theme = test::worldIn(LightKind::day);
    const WorldPaintContext world = WorldPaintContext::of(theme.spec);
    struct Case {
        PropArt art;
        int width, height, footX, footY;
        double sway;
    };
    const Case cases[] { { Dressing::sack(2, world), 14, 16, 7, 14, 0 }, { Dressing::crateStack(4, world), 18, 24, 9, 21, 0 },
        { Dressing::pot(3, true, world), 14, 20, 7, 18, 0.55 }, { Dressing::pot(3, false, world), 14, 20, 7, 18, 0 },
        { Dressing::flowerTub(5, world), 18, 16, 9, 14, 0.5 } };
    for (const Case& c : cases) {
        EXPECT_EQ(c.art.canvas->width(), c.width);
        EXPECT_EQ(c.art.canvas->height(), c.height);
        EXPECT_EQ(c.art.footX, c.footX);
        EXPECT_EQ(c.art.footY, c.footY);
        EXPECT_DOUBLE_EQ(c.art.sway, c.sway);
        EXPECT_EQ(c.art.blocker.w, 0);
    }
    // Dereferencing compares the pixels and not the pointers. Stacks 0 and 3 match while 0 and 1
    // differ, so different first arguments can give the same picture.
    EXPECT_NE(*Dressing::crateStack(0, world).canvas, *Dressing::crateStack(1, world).canvas);
    EXPECT_EQ(*Dressing::crateStack(0, world).canvas, *Dressing::crateStack(3, world).canvas);
}
