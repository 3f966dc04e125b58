/*
 * Checks the pixel work behind lights on small inputs whose results can be computed by hand. Glow
 * and sparkle textures are compared by size and alpha, light points are found from warm pixels
 * unless the art brings its own, and the box blur rewrites a plane in place.
 */
#include "core/HalfWorld/Light/Lighting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace dioravel;

namespace {

TEST(Lighting, GlowTextureSizesAndEdges)
{
    struct Case {
        int radius;
        double squash;
        int width, height;
    };
    const Case cases[] = {
        { 28, 0.5, 57, 29 },
        { 12, 1, 25, 25 },
        { 2, 1, 5, 5 },
        // A radius below 1 would divide by zero: a clear single pixel instead.
        { 0, 1, 1, 1 },
        { -4, 1, 1, 1 },
    };
    // Each side is twice its radius plus one, so there is a middle pixel: radius 28 gives 57 wide,
    // and squashed by 0.5 it gives 2 x 14 + 1 = 29 high.
    for (const Case& c : cases) {
        Canvas glow = Lighting::glowTexture(c.radius, { 1, 0.78f, 0.42f }, c.squash, 1.3);
        EXPECT_EQ(glow.width(), c.width) << c.radius;
        EXPECT_EQ(glow.height(), c.height) << c.radius;
        for (auto [x, y] : { std::pair { 0, 0 }, { c.width - 1, 0 }, { 0, c.height - 1 }, { c.width - 1, c.height - 1 } })
            EXPECT_EQ(glow.get(x, y).a, 0) << c.radius << " corner " << x << "," << y;
    }
    Canvas pool = Lighting::glowTexture(12, { 1, 0.78f, 0.42f }, 1, 2.2);
    RGBA centre = pool.get(12, 12);
    EXPECT_EQ(centre.a, 255);
    EXPECT_EQ(centre.r, 255);
    EXPECT_EQ(centre.g, 198); // 0.78 x 255, truncated
    EXPECT_LT(pool.get(18, 12).a, centre.a);
}

TEST(Lighting, SparkleShape)
{
    Canvas sparkle = Lighting::sparkleTexture({ 1, 1, 1 });
    const int alphas[5][5] = {
        { 0, 0, 0, 0, 0 },
        { 0, 0, 150, 0, 0 },
        { 60, 150, 255, 150, 60 },
        { 0, 0, 150, 0, 0 },
        { 0, 0, 0, 0, 0 },
    };
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(sparkle.get(x, y).a, alphas[y][x]) << x << "," << y;
}

TEST(Lighting, LightPointsOfWarmPixels)
{
    auto canvas = std::make_shared<Canvas>(24, 16);
    const RGBA warm { 240, 200, 90, 255 };
    canvas->set(2, 2, warm);
    canvas->set(4, 6, warm); // two in the first cell: centroid (3, 4)
    canvas->set(17, 3, warm); // alone in its cell: no point
    // These two differ from the warm colour only in blue, 200 against 90, and sit side by side, so
    // it is not being alone that rules them out.
    canvas->set(10, 10, { 240, 200, 200, 255 }); // not warm enough
    canvas->set(11, 10, { 240, 200, 200, 255 });
    PropArt art(canvas, 12, 15, {}, {});
    EXPECT_EQ(Lighting::lightPoints(art), (std::vector<PropArt::Point> { { 3, 4 } }));
    art.glow = { { 20, 1 } };
    EXPECT_EQ(Lighting::lightPoints(art), art.glow);
}

TEST(Lighting, BoxBlurSpreadsAndKeepsTheTotalAwayFromEdges)
{
    std::vector<float> plane(11 * 11, 0.0f);
    // Radius 1 averages a 3 x 3 window, so the 9 in the middle becomes 1 in nine pixels and the
    // sum stays 9. Row 3 is two rows away, out of reach.
    plane[5 * 11 + 5] = 9;
    Lighting::blur(plane, 11, 11, 1);
    for (int y = 4; y <= 6; ++y)
        for (int x = 4; x <= 6; ++x)
            EXPECT_FLOAT_EQ(plane[std::size_t(y * 11 + x)], 1.0f);
    EXPECT_FLOAT_EQ(plane[3 * 11 + 5], 0.0f);
    // Edges repeat: a constant plane stays constant.
    std::vector<float> flat(6 * 4, 0.5f);
    // Radius 3 spans 7 samples, more than either side of this plane, so every window runs past an
    // edge. Counting the outside as zero would darken the result.
    Lighting::blur(flat, 6, 4, 3);
    for (float v : flat)
        EXPECT_FLOAT_EQ(v, 0.5f);
}

}
