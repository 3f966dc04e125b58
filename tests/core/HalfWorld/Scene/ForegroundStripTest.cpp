/*
 * Checks the painting of the foreground strip at three levels: whole strips against stored
 * pictures, single painters on small canvases, and the choice of a style from a world's spec. The
 * picture test passes each style in by hand, so it doesn't depend on that choice, which has its
 * own test. The strip must join its own end without a seam, which is why the painters are tested
 * at and beyond the canvas edges. All painting is expected to repeat exactly for one spec and
 * seed, since canvases are compared pixel by pixel.
 */
#include "core/HalfWorld/Scene/ForegroundStrip.h"
#include "core/HalfWorld/Buildings/HouseCulture.h"
#include "core/HalfWorld/Foundation/PaintContext.h"
#include "core/HalfWorld/Foundation/WorldSpec.h"
#include "core/HalfWorld/Judgement/WorldJudgement.h"
#include "core/HalfWorld/Scene/ForegroundPainters.h"
#include "platform/image/Image.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>

namespace dioravel {
namespace {

using ForegroundHD::Style;
namespace fs = std::filesystem;

// Indexed by the Style value and used as the stored pictures' file names, so the order must follow
// the enum. A style added without a name here would leave a null pointer in the last place, which
// the file name can't be built from.
constexpr std::array<const char*, ForegroundHD::styleCount> styleNames {
    "meadow",
    "stoneRail",
    "lacquerRail",
    "planters",
    "desert",
    "snow",
    "swamp",
    "volcanic",
    "candy",
    "shore",
    "bamboo",
    "autumn",
};

// The common starting point: the tests of style and seed change a field or two of it, so a
// different result comes from those fields alone.
WorldSpec stripSpec(std::uint64_t seed = 7)
{
    WorldSpec spec = WorldSpec::village();
    spec.id = "strip";
    spec.layout = WorldSpec::Layout::generated;
    spec.style = "medieval";
    spec.seed = seed;
    return spec;
}

// A world read as it would be without a map.
WorldJudgement judged(const WorldSpec& spec) { return WorldJudgement::of(spec, 0); }

// True if any pixel of the column is not fully transparent, at whatever height.
bool painted(const Canvas& canvas, int column)
{
    for (int y = 0; y < canvas.height(); ++y) {
        if (canvas.get(column, y).a != 0)
            return true;
    }
    return false;
}

// Each style against its picture; DIORAVEL_UPDATE_GOLDEN=1 rewrites them after a deliberate change.
TEST(ForegroundStrip, EveryStyleMatchesItsPicture)
{
    const PaintContext drawing { Palette::village, false };
    const fs::path folder = fs::path(DIORAVEL_SOURCE_DIR) / "tests/core/HalfWorld/Scene/golden";
    // The variable only has to exist: an empty value or 0 also rewrites the pictures.
    const bool update = std::getenv("DIORAVEL_UPDATE_GOLDEN") != nullptr;
    for (int i = 0; i < ForegroundHD::styleCount; ++i) {
        Canvas strip = ForegroundHD::strip(320, 40, stripSpec(), Light::kind(stripSpec()), Style(i), drawing);
        const fs::path file = folder / (std::string("strip-") + styleNames[std::size_t(i)] + ".png");
        if (update) {
            ASSERT_TRUE(ImageIO::writePng(file, strip.image()));
        }
        // After a rewrite the new file is read back and compared too, so an update run still
        // checks that the picture survives being saved.
        Result<Image> golden = ImageIO::read(file);
        ASSERT_TRUE(golden) << file;
        EXPECT_EQ(strip.image(), *golden) << styleNames[std::size_t(i)];
    }
}

TEST(ForegroundStrip, SameSpecSameStripAndTheSeedMovesIt)
{
    auto strip = [](const WorldSpec& spec) { return ForegroundHD::strip(200, 40, spec, WorldPaintContext::of(spec)); };
    EXPECT_EQ(strip(stripSpec()), strip(stripSpec()));
    EXPECT_NE(strip(stripSpec()), strip(stripSpec(8)));
}

TEST(ForegroundStrip, ElementsWrapAcrossTheEdges)
{
    const PaintContext drawing { Palette::village, false };
    Canvas canvas(50, 30);
    // Columns wrap but rows don't: on a canvas 50 wide, x -1 lands on 49 and x 50 on 0, while y 30
    // is one past the last row and must be ignored.
    ForegroundHD::Painters::put(canvas, -1, 5, { 1, 2, 3, 255 });
    ForegroundHD::Painters::put(canvas, 50, 6, { 1, 2, 3, 255 });
    ForegroundHD::Painters::put(canvas, 3, 30, { 1, 2, 3, 255 }); // below the canvas: skipped
    EXPECT_EQ(canvas.get(49, 5).a, 255);
    EXPECT_EQ(canvas.get(0, 6).a, 255);

    // A rock at the right edge continues at the left.
    Canvas edge(60, 30);
    // The rock is placed at x 59, the last column, so its right part falls on 60 and beyond:
    // column 65 comes back as 5. Column 30 lies half a canvas away and must stay empty.
    ForegroundHD::Painters::rock(edge, 59, 10, 30, drawing.palette.stone, 0.68, { 255, 216, 144, 255 }, false, drawing);
    EXPECT_TRUE(painted(edge, 0));
    EXPECT_TRUE(painted(edge, 5));
    EXPECT_FALSE(painted(edge, 30));
}

TEST(ForegroundStrip, PainterEdges)
{
    const PaintContext drawing { Palette::village, false };
    Canvas empty(40, 30);
    ForegroundHD::Painters::rock(empty, 20, 0, 30, drawing.palette.stone, 0.68, {}, false, drawing);
    EXPECT_EQ(empty, Canvas(40, 30)); // size 0 draws nothing

    Canvas snowy(40, 30);
    ForegroundHD::Painters::rock(snowy, 20, 12, 30, drawing.palette.stone, 0.68, { 255, 0, 0, 255 }, true, drawing);
    // The test looks for this exact colour over the whole canvas, so it shows that a snow cap is
    // painted but not where.
    const RGBA cap = drawing.palette.capTop.scaled(0.9);
    bool capped = false;
    for (const RGBA& p : snowy.px)
        capped = capped || p == cap;
    EXPECT_TRUE(capped);

    for (int height : { 10, 64 }) {
        Canvas tall(60, height);
        // Seeded afresh for each height, so both canvases start from the same random sequence.
        SeededRNG rng(3);
        ForegroundHD::Painters::bamboo(tall, 30, height, 0.68, rng, drawing);
        bool top = false;
        for (int x = 0; x < 60; ++x)
            top = top || tall.get(x, 0).a != 0;
        EXPECT_TRUE(top) << height; // stalks reach the top row
    }
}

TEST(ForegroundStrip, StyleFromGroundMoodAndDressingKind)
{
    EXPECT_EQ(ForegroundHD::style(stripSpec(), judged(stripSpec())), Style::meadow);
    WorldSpec town = stripSpec();
    town.streets = true;
    EXPECT_EQ(ForegroundHD::style(town, judged(town)), Style::stoneRail);
    WorldSpec modern = stripSpec();
    modern.style = "modern";
    EXPECT_EQ(ForegroundHD::style(modern, judged(modern)), Style::planters);
    WorldSpec snowy = stripSpec();
    snowy.snow = true;
    EXPECT_EQ(ForegroundHD::style(snowy, judged(snowy)), Style::snow);
    WorldSpec sweets = stripSpec();
    // Nothing but the wording of the prompt differs from the meadow case above.
    sweets.prompt = "a candy village";
    EXPECT_EQ(ForegroundHD::style(sweets, judged(sweets)), Style::candy);
    WorldSpec harbour = town; // the sea wins over the town kind
    harbour.liquid = "sea";
    EXPECT_EQ(ForegroundHD::style(harbour, judged(harbour)), Style::shore);
}

TEST(ForegroundStrip, PlantersHaveExactlyTwoBoxes)
{
    const PaintContext drawing { Palette::village, false };
    Canvas planters = ForegroundHD::strip(300, 40, stripSpec(), Light::kind(stripSpec()), Style::planters, drawing);
    // The boxes are counted by one shade of their sides along the bottom row. Both boxes together
    // give six columns of it, so a change to this grey, the ramp's step or the 0.68 shading here
    // or in the painter breaks the count even when the number of boxes is right.
    const RGBA side = Houses::ramp({ 138, 138, 144, 255 }, 6)[4].scaled(0.68);
    int sideColumns = 0;
    for (int x = 0; x < 300; ++x)
        sideColumns += planters.get(x, 39) == side;
    EXPECT_EQ(sideColumns, 6);
}

}
}
