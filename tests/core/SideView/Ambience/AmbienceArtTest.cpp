/*
 * Checks small pictures built from rows of characters and a palette, and glint frames generated
 * from a frame number and a size. Shapes are judged by which pixels are fully opaque, collected
 * into a set so that the order of drawing does not matter. The ready-made pictures are checked for
 * their number of frames and the size of the first.
 */
#include "core/SideView/Ambience/AmbienceArt.h"
#include "core/SideView/Ambience/GlintFrames.h"

#include <gtest/gtest.h>

#include <set>

namespace dioravel {
namespace {

using Pixels = std::set<std::pair<int, int>>;

// The opaque pixels of a picture, as (x, row).
Pixels opaquePixels(const Image& image)
{
    Pixels found;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // Only full alpha counts, so a translucent pixel is treated as not drawn.
            if (image.pixel(x, y)[3] == 255)
                found.insert({ x, y });
        }
    }
    return found;
}

TEST(AmbienceArtImage, RowsOfCharactersBecomePixels)
{
    const std::pair<char, RGBA> palette[] = { { 'a', { 10, 20, 30, 255 } }, { 'c', { 200, 100, 0, 255 } } };
    // The longest row sets the width, 2. The 'b' is not in the palette and the second row is one
    // character short, so (1, 0) and (1, 1) both stay clear.
    const std::string_view rows[] = { "ab", "c" };
    auto image = AmbienceArt::image(rows, palette);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 2);
    EXPECT_EQ(image->height, 2);
    EXPECT_EQ(opaquePixels(*image), (Pixels { { 0, 0 }, { 0, 1 } }));
    const std::uint8_t a[] = { 10, 20, 30, 255 };
    EXPECT_TRUE(std::equal(a, a + 4, image->pixel(0, 0)));
    EXPECT_EQ(image->pixel(1, 1)[3], 0);

    const std::string_view empty[] = { "", "" };
    // Rows without characters give no picture, but the texture call still returns an object, which
    // is empty.
    EXPECT_FALSE(AmbienceArt::image(empty, palette));
    EXPECT_FALSE(AmbienceArt::image({}, palette));
    EXPECT_TRUE(AmbienceArt::texture(empty, palette)->empty());
}

TEST(AmbienceArtImage, DrawnPicturesHaveTheirFramesAndSizes)
{
    struct Case {
        const char* name;
        std::vector<TexturePtr> frames;
        std::size_t count;
        Size first;
    };
    // The butterfly index goes past the four wing colours and the leaf index is below zero; both
    // must still give their frames.
    const Case cases[] = {
        { "far bird", AmbienceArt::farBird(), 2, { 3, 2 } },
        { "butterfly", AmbienceArt::butterfly(5), 2, { 3, 2 } },
        { "firefly", AmbienceArt::firefly(), 1, { 1, 1 } },
        { "smoke", AmbienceArt::smokePuff(), 1, { 3, 3 } },
        { "snow", AmbienceArt::snowflake(), 2, { 3, 3 } },
        { "petal", AmbienceArt::petal(), 2, { 2, 2 } },
        { "dust", AmbienceArt::dustMote(), 1, { 1, 1 } },
        { "leaf", AmbienceArt::leaf(-1), 2, { 3, 2 } },
    };
    for (const auto& c : cases) {
        ASSERT_EQ(c.frames.size(), c.count) << c.name;
        EXPECT_EQ(c.frames.front()->size(), c.first) << c.name;
    }
    // Wing colours cycle by four: the fifth butterfly is yellow like the first.
    EXPECT_EQ(AmbienceArt::butterfly(4)[0]->image(), AmbienceArt::butterfly(0)[0]->image());
    EXPECT_NE(AmbienceArt::butterfly(1)[0]->image(), AmbienceArt::butterfly(0)[0]->image());
    EXPECT_EQ(AmbienceArt::butterfly(0)[0]->image().pixel(0, 0)[0], 242);
}

TEST(AmbienceGlintFrames, SeededStreaksPerSize)
{
    // Worked out by hand from the generator's rule (its first multiplier ...E5E9B9).
    EXPECT_EQ(opaquePixels(GlintFrames::frame(0, 4, 2)), (Pixels { { 0, 1 }, { 1, 1 }, { 2, 1 } }));
    // At 4 by 2 each frame is one horizontal streak. Frames 0 and 2 come out the same, so
    // different frame numbers do not promise different pictures.
    EXPECT_EQ(opaquePixels(GlintFrames::frame(1, 4, 2)), (Pixels { { 1, 0 }, { 2, 0 } }));
    EXPECT_EQ(opaquePixels(GlintFrames::frame(2, 4, 2)), (Pixels { { 0, 1 }, { 1, 1 }, { 2, 1 } }));
    // The larger size gets two streaks: four pixels on row 2 from x = 1, and three on row 4 from x
    // = 8.
    EXPECT_EQ(opaquePixels(GlintFrames::frame(0, 20, 6)),
        (Pixels { { 1, 2 }, { 2, 2 }, { 3, 2 }, { 4, 2 }, { 8, 4 }, { 9, 4 }, { 10, 4 } }));
    auto frame = GlintFrames::frame(1, 4, 2);
    const std::uint8_t glint[] = { 235, 248, 255, 255 };
    EXPECT_TRUE(std::equal(glint, glint + 4, frame.pixel(1, 0)));
    // Equal arguments must give equal pictures, so no state may carry over from one call to the
    // next.
    EXPECT_EQ(GlintFrames::frame(1, 30, 7), GlintFrames::frame(1, 30, 7));
    EXPECT_TRUE(GlintFrames::frame(0, 0, 5).empty());
}

}
}
