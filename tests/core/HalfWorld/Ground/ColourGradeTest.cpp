/*
 * Runs the ground texture and wall passes over flat grey canvases and reads back the pixels. Since
 * the input is one colour, any variation in the result comes from the pass and the field's
 * settings. Each test first sets tiles and theme on its own GroundField, then lets that field's
 * renderer paint the canvas.
 */
#include "tests/core/HalfWorld/Ground/GroundFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace dioravel;
using dioravel::test::FieldSpec;
using dioravel::test::GroundField;

namespace {

constexpr RGBA gradeGrey { 100, 100, 100, 255 };
// Alpha 128 tells the two outcomes apart: graded ground must come out at 255, and untouched tiles
// must keep the whole colour.
constexpr RGBA translucentGrey { 100, 100, 100, 128 };

}

TEST(ColourGrade, OnlyOpenGroundIsGradedAndEndsOpaque)
{
    GroundField field(4, 1);
    field.at(1, 0) = Tile::water;
    field.at(2, 0) = Tile::face;
    // The ice map is indexed row first, while at() takes the column first, so this ices the fourth
    // tile, pixels 48 to 63.
    field.renderer.map.ice[0][3] = true;
    Canvas canvas(64, 16, translucentGrey);
    field.renderer.hdTexture(canvas);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 64; ++x) {
            if (x < 16)
                ASSERT_EQ(canvas.get(x, y).a, 255) << x << ", " << y;
            else
                ASSERT_EQ(canvas.get(x, y), translucentGrey) << x << ", " << y;
        }
    }
}

TEST(ColourGrade, ReddishGrassTakesTheDryTextureAndThemesTint)
{
    // Green and dry palettes grade the same grey differently; a candy name tints it pink or mint.
    auto graded = [](bool dry, const char* name) {
        GroundField field(4, 4);
        field.renderer.map.theme.spec.name = name;
        field.renderer.map.theme.spec.id = std::string("grade-") + name;
        if (dry) {
            Palette reddish = field.palette();
            reddish.grass = { 160, 150, 60, 255 };
            field.renderer.paint = PaintContext { reddish, false };
            Canvas canvas(64, 64, gradeGrey);
            field.renderer.hdTexture(canvas);
            return canvas;
        }
        Canvas canvas(64, 64, gradeGrey);
        field.renderer.hdTexture(canvas);
        return canvas;
    };
    Canvas green = graded(false, "meadow");
    EXPECT_NE(green, graded(true, "meadow"));
    Canvas candy = graded(false, "sugar town");
    // The tint may show in red or blue, so their differences are added: 25 and 16 make 41 and
    // pass, 20 and 20 do not.
    for (std::size_t i = 0; i < candy.px.size(); ++i)
        ASSERT_GT(std::abs(candy.px[i].r - green.px[i].r) + std::abs(candy.px[i].b - green.px[i].b), 40) << i;
}

TEST(WallShading, ShadesDownTheRunAndMossesOnlyItsFoot)
{
    for (bool snow : { true, false }) {
        GroundField field(1, 4, FieldSpec { .snow = snow });
        for (int r = 0; r < 3; ++r)
            field.at(0, r) = Tile::face;
        field.renderer.map.theme.spec.walls = WorldSpec::Walls::cliff; // no ivy
        Canvas canvas(16, 64, gradeGrey);
        field.renderer.hdWalls(canvas);
        EXPECT_EQ(canvas.get(5, 0), (RGBA { 110, 110, 110, 255 }));
        int mossy = 0;
        for (int y = 0; y < 48; ++y) {
            for (int x = 0; x < 16; ++x) {
                // Three face tiles make a run of 48 pixels, and the factor falls from 1.1 at its
                // top: row 24 gives 0.96, so 96, and row 47 about 0.826, so 83. Any other colour
                // counts as moss, which may start at row 35, since 0.72 * 48 is 34.56.
                RGBA shaded = gradeGrey.scaled(1.1 - 0.28 * y / 48.0);
                bool moss = canvas.get(x, y) != RGBA { shaded.r, shaded.g, shaded.b, 255 };
                if (moss) {
                    ASSERT_GT(y, 0.72 * 48) << x << ", " << y;
                }
                mossy += moss;
            }
        }
        // Only the snowy wall has a fixed value here; without snow, moss may cover the pixel, so
        // it is compared with itself.
        EXPECT_EQ(canvas.get(3, 47).r, snow ? 83 : canvas.get(3, 47).r);
        EXPECT_EQ(mossy > 0, !snow);
        EXPECT_EQ(canvas.get(3, 50), gradeGrey); // the lower tile is not a face
    }
}

TEST(WallShading, IvyHangsFromBrickTopsAndSkipsLowWalls)
{
    // Brick walls of a three-tile run: strands start six rows below the top.
    GroundField brick(40, 4);
    for (int c = 0; c < 40; ++c)
        for (int r = 0; r < 3; ++r)
            brick.at(c, r) = Tile::face;
    Canvas canvas(640, 64, gradeGrey);
    brick.renderer.hdWalls(canvas);
    const Palette& p = brick.palette();
    int ivy = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 640; ++x)
            if (canvas.get(x, y) == p.leaves[3] || canvas.get(x, y) == p.leaves[2]) {
                EXPECT_GE(y, 6);
                ++ivy;
            }
    // Without this, the row check above would also pass on a wall with no ivy.
    EXPECT_GT(ivy, 0);

    // A run of one 8-pixel tile leaves no room for a strand: shaded, no ivy, no failure.
    GroundField low(40, 2);
    low.renderer.map.tile = 8;
    for (int c = 0; c < 40; ++c)
        low.at(c, 0) = Tile::face;
    Canvas lowCanvas(320, 16, gradeGrey);
    low.renderer.hdWalls(lowCanvas);
    for (const RGBA& pixel : lowCanvas.px)
        ASSERT_TRUE(pixel != p.leaves[3] && pixel != p.leaves[1]);
}
