/*
 * Checks how the solid pixels of a picture turn into walkable surfaces, and how those surfaces are
 * linked and looked up. The profile tests build a GroundProfile from a small drawn picture and
 * read its runs back by column and height, where a height counts filled rows from the bottom.
 * Limits are tried on both sides. Links and lookups are compared by address, so the profile has to
 * outlive the surfaces taken from it.
 */
#include "core/SideView/GroundProfile.h"

#include "GroundImages.h"

#include <gtest/gtest.h>

namespace dioravel {
namespace {

using test::columnsImage;
using test::groundImage;

TEST(GroundProfile, FullyOpaquePictureIsOneFlatSurface)
{
    GroundProfile profile(columnsImage(896, 512, [](int) { return 512; }));
    ASSERT_EQ(profile.surfaces().size(), 1u);
    const auto& surface = profile.surfaces()[0];
    EXPECT_EQ(surface.startX, 0);
    EXPECT_EQ(surface.count(), 896);
    EXPECT_EQ(surface.height(300), 512);
    EXPECT_FALSE(surface.isRaised);
    EXPECT_TRUE(surface.links.empty());
    EXPECT_FALSE(surface.isConnector(300));
    EXPECT_EQ(profile.spawnX(), 448);
    EXPECT_EQ(profile.spawnSurface(), &surface);
}

TEST(GroundProfile, EmptyPictureHasNoSurfaces)
{
    GroundProfile profile(Image::blank(896, 512));
    EXPECT_TRUE(profile.surfaces().empty());
    EXPECT_EQ(profile.spawnSurface(), nullptr);
    // With nothing to stand on, the spawn column is still the picture's middle, 896 / 2, while the
    // spawn surface is null.
    EXPECT_EQ(profile.spawnX(), 448);
    EXPECT_FALSE(profile.surfaceBelow(10, 500));
    EXPECT_EQ(profile.index(nullptr), -1);
}

TEST(GroundProfile, AlphaAbove128IsSolid)
{
    for (int alpha : { 128, 129 }) {
        auto image = columnsImage(20, 10, [](int) { return 3; });
        // Byte 3 of each pixel is its alpha. Clear pixels keep 0, so only the three filled rows
        // change: at 128 they stop counting as solid, at 129 they still form the surface.
        for (std::size_t i = 3; i < image.pixels.size(); i += 4)
            image.pixels[i] = image.pixels[i] ? std::uint8_t(alpha) : 0;
        EXPECT_EQ(GroundProfile(image).surfaces().size(), alpha > 128 ? 1u : 0u) << alpha;
    }
}

TEST(GroundProfile, LedgesShorterThanTwelveColumnsAreDropped)
{
    for (int length : { 11, 12 }) {
        GroundProfile profile(columnsImage(40, 30, [&](int x) { return x >= 5 && x < 5 + length ? 20 : 0; }));
        EXPECT_EQ(profile.surfaces().size(), length >= 12 ? 1u : 0u) << length;
    }
}

TEST(GroundProfile, OneEmptyColumnIsBridgedTwoSplitTheRun)
{
    // Column 14 is 12 high and column 16 is 10, so the height of the bridged column 15 shows which
    // side it is copied from.
    GroundProfile bridged(columnsImage(40, 30, [](int x) { return x == 15 ? 0 : 10 + (x == 14 ? 2 : 0); }));
    ASSERT_EQ(bridged.surfaces().size(), 1u);
    EXPECT_EQ(bridged.surfaces()[0].count(), 40);
    EXPECT_EQ(bridged.surfaces()[0].height(15), 12); // the column before it

    GroundProfile split(columnsImage(40, 30, [](int x) { return x == 15 || x == 16 ? 0 : 10; }));
    ASSERT_EQ(split.surfaces().size(), 2u);
    EXPECT_EQ(split.surfaces()[0].lastX(), 14);
    EXPECT_EQ(split.surfaces()[1].startX, 17);
}

TEST(GroundProfile, RiseOfNineStartsANewRun)
{
    struct Case {
        int rise;
        std::size_t surfaces;
    };
    for (Case c : { Case { 8, 1u }, Case { 9, 2u } }) {
        // Both halves are 20 columns long, so neither is dropped as too short. A step from 10 to
        // 18 keeps one run, from 10 to 19 makes two.
        GroundProfile profile(columnsImage(40, 40, [&](int x) { return x < 20 ? 10 : 10 + c.rise; }));
        EXPECT_EQ(profile.surfaces().size(), c.surfaces) << c.rise;
    }
}

TEST(GroundProfile, ConnectorsAreThinAndSteep)
{
    // A floor of the given thickness, or a thin ramp rising one pixel every `run` columns.
    struct Case {
        const char* name;
        int thickness;
        int run; // 0: level
        bool connector;
    };
    for (auto c : { Case { "thick level floor", 11, 0, false }, Case { "thin level floor", 10, 0, false },
             Case { "thin ramp 1/3", 4, 3, true }, Case { "thin ramp 1/5", 4, 5, false },
             Case { "thick ramp 1/3", 40, 3, false } }) {
        // At column 45 the 1/3 ramp tops out at 20 + 45 / 3 = 35, and thickness 4 fills rows 31 to
        // 34. Thickness 40 fills everything down to the bottom row there: just as steep, yet no
        // connector.
        GroundProfile profile(groundImage(90, 100, [&](int x, int y) {
            int top = 20 + (c.run ? x / c.run : 0);
            return y < top && y >= top - c.thickness;
        }));
        ASSERT_EQ(profile.surfaces().size(), 1u) << c.name;
        EXPECT_EQ(profile.surfaces()[0].isConnector(45), c.connector) << c.name;
    }
}

// A floor of height 40 over columns 0 ... 199 with a ledge of height 46 hanging from column 100.
struct FloorWithLedge : ::testing::Test {
    // Read when make() draws, so a test changes it first. The ledge is three rows thick: 46 fills
    // rows 43 to 45 and leaves 40 to 42 open.
    int ledgeHeight = 46;
    GroundProfile make()
    {
        return GroundProfile(groundImage(200, 100, [&](int x, int y) {
            return y < 40 || (x >= 100 && y < ledgeHeight && y >= ledgeHeight - 3);
        }));
    }
};

TEST_F(FloorWithLedge, ContestedRunEndsAndLinksToBothNewSurfaces)
{
    auto profile = make();
    auto surfaces = profile.surfaces();
    // At column 100 the heights 46 and 40 are both within a step of eight from the old 40, so the
    // run ends at 99 and two surfaces start.
    ASSERT_EQ(surfaces.size(), 3u);
    const auto& oldFloor = surfaces[0];
    EXPECT_EQ(oldFloor.startX, 0);
    EXPECT_EQ(oldFloor.lastX(), 99);
    // Equal start columns keep the sweep's order: the ledge's edge comes first, top down.
    const auto& ledge = surfaces[1];
    const auto& newFloor = surfaces[2];
    EXPECT_EQ(ledge.height(150), 46);
    EXPECT_EQ(newFloor.height(150), 40);
    EXPECT_EQ(ledge.startX, 100);
    EXPECT_EQ(newFloor.startX, 100);
    EXPECT_FALSE(ledge.isRaised);

    // Here lo and hi are columns on the linked surface: the old floor's links arrive at 100, the
    // way back arrives at 99, and the two surfaces running side by side connect over their shared
    // columns, 100 to 199.
    ASSERT_EQ(oldFloor.links.size(), 2u);
    for (const auto& link : oldFloor.links) {
        EXPECT_EQ(link.lo, 100);
        EXPECT_EQ(link.hi, 100);
    }
    ASSERT_EQ(ledge.links.size(), 2u);
    EXPECT_EQ(ledge.links[0].surface, &oldFloor);
    EXPECT_EQ(ledge.links[0].lo, 99);
    EXPECT_EQ(ledge.links[0].hi, 99);
    EXPECT_EQ(ledge.links[1].surface, &newFloor);
    EXPECT_EQ(ledge.links[1].lo, 100);
    EXPECT_EQ(ledge.links[1].hi, 199);
}

TEST_F(FloorWithLedge, HighLedgeIsRaisedAndUnlinked)
{
    ledgeHeight = 60;
    auto profile = make();
    auto surfaces = profile.surfaces();
    ASSERT_EQ(surfaces.size(), 2u);
    const auto& floor = surfaces[0];
    const auto& ledge = surfaces[1];
    EXPECT_EQ(floor.count(), 200);
    EXPECT_TRUE(ledge.isRaised);
    EXPECT_FALSE(floor.isRaised);
    EXPECT_TRUE(floor.links.empty());
    EXPECT_TRUE(ledge.links.empty());
    EXPECT_FALSE(profile.firstLink(&floor, &ledge));
}

TEST_F(FloorWithLedge, LookupsPickByHeight)
{
    ledgeHeight = 60;
    auto profile = make();
    const auto* floor = &profile.surfaces()[0];
    const auto* ledge = &profile.surfaces()[1];
    EXPECT_EQ(profile.surfaceBelow(150, 60)->surface, ledge); // exactly at its height
    EXPECT_EQ(profile.surfaceBelow(150, 59)->surface, floor);
    EXPECT_FALSE(profile.surfaceBelow(150, 39));
    // The tolerance is inclusive: 60 - 52 = 8 still finds the ledge and 48 - 40 = 8 the floor.
    // Height 50 is 10 away from both.
    EXPECT_EQ(profile.surfaceAt(150, 52, 8)->surface, ledge);
    EXPECT_EQ(profile.surfaceAt(150, 48, 8)->surface, floor);
    EXPECT_FALSE(profile.surfaceAt(150, 50, 1));
    EXPECT_EQ(profile.index(ledge), 1);
    GroundSurface stranger;
    EXPECT_EQ(profile.index(&stranger), -1);
}

TEST(GroundProfile, FirstLinkFollowsTheShortestChain)
{
    // A floor (height 40), a ledge of height 46 hanging from column 100 and one of height 52 from
    // column 150: the floor's first run reaches the upper ledge only over the lower one.
    GroundProfile profile(groundImage(200, 100, [](int x, int y) {
        bool lower = x >= 100 && y >= 43 && y < 46;
        bool upper = x >= 150 && y >= 49 && y < 52;
        return y < 40 || lower || upper;
    }));
    auto surfaces = profile.surfaces();
    const GroundSurface* floor = &surfaces[0];
    auto at = [&](int x, int height) { return profile.surfaceAt(x, height, 0)->surface; };
    const GroundSurface* lower = at(120, 46);
    const GroundSurface* upper = at(160, 52);
    ASSERT_EQ(floor->lastX(), 99);
    ASSERT_EQ(lower->lastX(), 149);

    auto direct = profile.firstLink(floor, lower);
    ASSERT_TRUE(direct);
    EXPECT_EQ(direct->surface, lower);
    // The upper ledge is 12 above the floor, too far for a direct link, so the way leads over the
    // lower ledge and only the first step is returned.
    auto chained = profile.firstLink(floor, upper);
    ASSERT_TRUE(chained);
    EXPECT_EQ(chained->surface, lower);
    EXPECT_FALSE(profile.firstLink(floor, floor));
}

TEST(GroundProfile, SpawnIsTheMiddleOfTheLongestFlatStretch)
{
    // A slope (0 ... 29) then a flat of 40 columns (30 ... 69).
    GroundProfile profile(columnsImage(70, 100, [](int x) { return x < 30 ? 10 + 2 * x : 70; }));
    // Steps of 2 do not break the run: 68 at column 29, then 70 from column 30. The picture's
    // middle would be 35, not 50.
    ASSERT_EQ(profile.surfaces().size(), 1u);
    EXPECT_EQ(profile.spawnX(), 30 + 40 / 2);
}

TEST(GroundSurface, FlatnessIgnoresConnectorsAndColumnsOutside)
{
    GroundSurface surface { 10, { 5, 5, 5, 6, 7, 9, 9, 9 }, false, {}, { false, false, false, false, false, false, true } };
    EXPECT_TRUE(surface.isFlat(11, 1, 0));
    // Columns 12 to 14 hold 5, 6 and 7. The spread counts from lowest to highest, 2, not from the
    // middle column, so tolerance 1 is too small.
    EXPECT_FALSE(surface.isFlat(13, 1, 1));
    EXPECT_TRUE(surface.isFlat(13, 1, 2));
    EXPECT_FALSE(surface.isFlat(16, 0, 5)); // a connector
    EXPECT_FALSE(surface.isFlat(9, 3, 9));
    EXPECT_FALSE(surface.isConnector(17)); // the flag list is shorter
    EXPECT_EQ(surface.height(0), 5);
    EXPECT_EQ(surface.height(100), 9);
}

}
}
