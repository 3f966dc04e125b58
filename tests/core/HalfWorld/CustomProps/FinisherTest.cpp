#include "core/HalfWorld/CustomProps/Finisher.h"
#include "core/HalfWorld/CustomProps/ShapeSketch.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace dioravel {
namespace {

Palette plain() { return Palette {}; }

Palette snowy(RGBA grass)
{
    Palette p;
    p.grass = grass;
    return p;
}

// A sketch of w x h with the listed pixels filled in one material and part.
Sketch filled(int w, int h, const std::vector<std::pair<int, int>>& pixels, const char* material = "red", int part = 0)
{
    PropMaterials m { plain() };
    int index = m.index.at(material);
    Sketch s(w, h, std::move(m));
    for (auto [x, y] : pixels) {
        std::size_t i = s.at(x, y);
        s.mat[i] = index;
        s.part[i] = part;
    }
    s.partOrder[part] = 0;
    return s;
}

std::vector<std::pair<int, int>> box(int x0, int y0, int w, int h)
{
    std::vector<std::pair<int, int>> out;
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x)
            out.emplace_back(x, y);
    }
    return out;
}

const std::array<RGBA, 5>& ramp(const Sketch& s, const char* material) { return s.materials.list[std::size_t(s.materials.index.at(material))].ramp; }

TEST(Finisher, AnEmptySketchGivesAClearCanvasMeasuredAcrossItsWidth)
{
    Sketch s = filled(5, 4, {});
    PropArt art = Finisher::finish(s, plain(), 1);
    EXPECT_EQ(art.canvas->width(), 7);
    EXPECT_EQ(art.canvas->height(), 6);
    EXPECT_TRUE(std::ranges::all_of(art.canvas->px, [](RGBA p) { return p == RGBA {}; }));
    EXPECT_TRUE(art.glow.empty());
    EXPECT_EQ(art.footY, 4);
    EXPECT_EQ(art.footX, 3);
    EXPECT_EQ(art.blocker.w, 6);
    EXPECT_EQ(art.shadow.rx, 5);
}

TEST(Finisher, TrimAndClean)
{
    // The middle 2 x 2 of 5 x 5: cropped to it, then outlined.
    EXPECT_EQ(Finisher::finish(filled(5, 5, box(2, 2, 2, 2)), plain(), 1).canvas->width(), 4);
    // A lone pixel is a speck and goes; a lone detail pixel stays.
    PropArt speck = Finisher::finish(filled(1, 1, { { 0, 0 } }), plain(), 1);
    EXPECT_EQ(speck.canvas->width(), 3);
    EXPECT_TRUE(std::ranges::all_of(speck.canvas->px, [](RGBA p) { return p.a == 0; }));

    // A pinhole with three filled neighbours takes the first of them in the order right, left,
    // below, above; a corner with two stays empty.
    Sketch s = filled(3, 3, { { 2, 1 }, { 1, 2 }, { 1, 0 }, { 0, 0 }, { 0, 1 } });
    s.part[s.at(2, 1)] = 7;
    s.tone[s.at(2, 1)] = 1;
    Finisher::cleanMask(s);
    EXPECT_EQ(s.part[s.at(1, 1)], 7);
    EXPECT_EQ(s.tone[s.at(1, 1)], 1);
    EXPECT_EQ(s.mat[s.at(2, 2)], -1);

    Sketch full = filled(2, 2, box(0, 0, 2, 2));
    Finisher::trim(full);
    EXPECT_EQ(full.w, 2);
}

TEST(Finisher, ALoneDetailPixel)
{
    Sketch s = filled(1, 1, { { 0, 0 } });
    s.detail[0] = 1;
    PropArt art = Finisher::finish(s, plain(), 1);
    ASSERT_EQ(art.canvas->width(), 3);
    const auto& r = ramp(s, "red");
    const RGBA ink = s.materials.ink;
    EXPECT_EQ(art.canvas->get(1, 1), r[2]);
    EXPECT_EQ(art.canvas->get(1, 0), r[0].mix(ink, 0.25));
    EXPECT_EQ(art.canvas->get(0, 1), r[0].mix(ink, 0.25));
    EXPECT_EQ(art.canvas->get(1, 2), r[0].mix(ink, 0.55));
    EXPECT_EQ(art.canvas->get(2, 1), r[0].mix(ink, 0.55));
    for (auto [x, y] : { std::pair { 0, 0 }, { 2, 0 }, { 0, 2 }, { 2, 2 } })
        EXPECT_EQ(art.canvas->get(x, y).a, 0);
    EXPECT_EQ(art.footX, 1);
    EXPECT_EQ(art.footY, 1);
    EXPECT_EQ(art.shadow.dx, 2);
    EXPECT_EQ(art.shadow.rx, 5);
    EXPECT_EQ(art.shadow.ry, 2.5);
    EXPECT_EQ(art.blocker.w, 6);
    EXPECT_EQ(art.blocker.h, 5);
}

TEST(Finisher, FootAndShadowFromTheBottomColumns)
{
    std::vector<std::pair<int, int>> pixels = box(0, 0, 24, 2);
    for (auto p : box(2, 7, 20, 3))
        pixels.push_back(p);
    PropArt art = Finisher::finish(filled(24, 10, pixels), plain(), 1);
    EXPECT_EQ(art.footX, 12);
    EXPECT_EQ(art.footY, 10);
    EXPECT_DOUBLE_EQ(art.shadow.dx, 3.6);
    EXPECT_DOUBLE_EQ(art.shadow.rx, 12.4);
    EXPECT_DOUBLE_EQ(art.shadow.ry, 4.4);
    EXPECT_DOUBLE_EQ(art.blocker.w, 15);
}

TEST(Finisher, SnowCapsNeedASnowyPaletteAndARunOfThree)
{
    std::vector<std::pair<int, int>> pixels = box(0, 0, 3, 3);
    for (auto p : box(5, 0, 2, 3))
        pixels.push_back(p);
    Sketch s = filled(7, 3, pixels, "brick");
    const auto& snow = ramp(s, "snow");
    auto capped = [&](const Palette& p, int x) {
        RGBA top = Finisher::finish(s, p, 1).canvas->get(x + 1, 1);
        return top == snow[3] || top == snow[4];
    };
    struct Case {
        RGBA grass;
        bool snows;
    };
    for (const Case& c : { Case { { 196, 196, 196, 255 }, true }, Case { { 195, 196, 196, 255 }, false }, Case { { 200, 200, 190, 255 }, false } }) {
        EXPECT_EQ(capped(snowy(c.grass), 1), c.snows) << int(c.grass.r);
        EXPECT_FALSE(capped(snowy(c.grass), 5)); // a run of two
    }
    // The top of a cap lies on snow, so it takes the brightest shade.
    EXPECT_EQ(Finisher::finish(s, snowy({ 196, 196, 196, 255 }), 1).canvas->get(2, 1), snow[4]);
}

TEST(Finisher, LightGivingMaterials)
{
    Sketch s = filled(12, 12, box(0, 0, 12, 12), "glow");
    PropArt art = Finisher::finish(s, plain(), 3);
    const auto& glow = ramp(s, "glow");
    // Above the ground rows, which the ground contact darkens, light is only ever shade 3 or 4.
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 12; ++x) {
            RGBA p = art.canvas->get(x + 1, y + 1);
            EXPECT_TRUE(p == glow[3] || p == glow[4]) << x << "," << y;
        }
    }
    EXPECT_EQ(art.canvas->get(0, 5), glow[1]); // the outline beside light is its second shade
    EXPECT_LE(art.glow.size(), 7u); // five or more points are thinned to every (count / 4)th
    for (PropArt::Point g : art.glow)
        EXPECT_EQ(art.canvas->get(g.x, g.y), glow[4]);
}

TEST(Finisher, ADarkDetailCanReachTheDarkestShade)
{
    Sketch s = filled(9, 9, box(0, 0, 9, 9), "red");
    std::size_t eye = s.at(4, 3);
    s.detail[eye] = 1;
    s.tone[eye] = -1;
    PropArt art = Finisher::finish(s, plain(), 1);
    EXPECT_EQ(art.canvas->get(5, 4), ramp(s, "red")[0]);
    // Every other pixel keeps shade 1 or more, but for the ground row.
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 9; ++x) {
            if (s.at(x, y) != eye) {
                EXPECT_NE(art.canvas->get(x + 1, y + 1), ramp(s, "red")[0]) << x << "," << y;
            }
        }
    }
}

TEST(Finisher, PillowNormalsFaceOutFromTheMiddle)
{
    std::vector<char> mask(7 * 7, 1);
    mask[0] = 0;
    std::vector<Normal> n = Finisher::pillow(mask, 7, 7, 3);
    EXPECT_EQ(n[0], (Normal { 0, 0, 1 }));
    EXPECT_NEAR(n[3 * 7 + 3].x, 0, 1e-6);
    EXPECT_NEAR(n[3 * 7 + 3].y, 0, 1e-6);
    EXPECT_LT(n[3 * 7 + 0].x, 0);
    EXPECT_GT(n[3 * 7 + 6].x, 0);
    EXPECT_LT(n[0 * 7 + 3].y, 0);
    EXPECT_NEAR(n[6 * 7 + 3].x * n[6 * 7 + 3].x + n[6 * 7 + 3].y * n[6 * 7 + 3].y + n[6 * 7 + 3].z * n[6 * 7 + 3].z, 1, 1e-5);
}

TEST(Finisher, TheSameSketchAndSeedGiveTheSamePixels)
{
    PropMaterials m { plain() };
    std::optional<Sketch> s = ShapeSketch::parse("size 30 34\nrect 3 20 24 13 stone\nellipse 15 12 10 8 leaf\nrect 4 2 8 8 brick\nrect 16 2 8 8 wood", m);
    ASSERT_TRUE(s);
    PropArt a = Finisher::finish(*s, plain(), 5);
    EXPECT_EQ(*a.canvas, *Finisher::finish(*s, plain(), 5).canvas);
    EXPECT_NE(*a.canvas, *Finisher::finish(*s, plain(), 6).canvas); // textures move with the seed
    EXPECT_EQ(a.footY, a.canvas->height() - 2); // the foot stands on the lowest sketch row
}

}
}
