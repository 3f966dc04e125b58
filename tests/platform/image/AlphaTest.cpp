#include "platform/image/Alpha.h"
#include "platform/image/Image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace dioravel;

TEST(Alpha, PremultiplyRoundsHalfAwayFromZeroForEveryPair)
{
    for (unsigned a = 0; a < 256; ++a) {
        for (unsigned c = 0; c < 256; ++c) {
            auto expected = std::uint8_t(std::round(double(c) * a / 255.0));
            ASSERT_EQ(Alpha::premultiply(std::uint8_t(c), std::uint8_t(a)), expected) << "c " << c << " a " << a;
        }
    }
}

TEST(Alpha, UnpremultiplyRoundsHalfAwayFromZeroAndSaturates)
{
    for (unsigned a = 0; a < 256; ++a) {
        for (unsigned p = 0; p < 256; ++p) {
            double exact = a == 0 ? 0.0 : std::round(double(p) * 255.0 / a);
            auto expected = std::uint8_t(std::min(exact, 255.0));
            ASSERT_EQ(Alpha::unpremultiply(std::uint8_t(p), std::uint8_t(a)), expected) << "p " << p << " a " << a;
        }
    }
}

// Every valid premultiplied value comes back unchanged from a trip through straight alpha, so
// decoding what was encoded loses nothing.
TEST(Alpha, PremultipliedValuesSurviveATripThroughStraight)
{
    for (unsigned a = 0; a < 256; ++a) {
        for (unsigned p = 0; p <= a; ++p) {
            auto straight = Alpha::unpremultiply(std::uint8_t(p), std::uint8_t(a));
            ASSERT_EQ(Alpha::premultiply(straight, std::uint8_t(a)), p) << "p " << p << " a " << a;
        }
    }
}

// A straight value survives premultiplying and back exactly when it is one of the a + 1 values
// that the premultiplied levels 0...a stand for: all 256 when opaque, only 0 and 255 at alpha 1,
// only 0 at alpha 0 (which keeps no colour).
static std::vector<unsigned> survivorsAt(unsigned alpha)
{
    std::vector<unsigned> survivors;
    auto a = std::uint8_t(alpha);
    for (unsigned c = 0; c < 256; ++c) {
        if (Alpha::unpremultiply(Alpha::premultiply(std::uint8_t(c), a), a) == c)
            survivors.push_back(c);
    }
    return survivors;
}

TEST(Alpha, StraightValuesThatSurviveATrip)
{
    struct Case {
        unsigned alpha;
        std::vector<unsigned> firstSurvivors;
    };
    const Case cases[] = {
        { 0, { 0 } },
        { 1, { 0, 255 } },
        { 2, { 0, 128, 255 } },
        { 3, { 0, 85, 170, 255 } },
        { 128, { 0, 2, 4, 6 } },
        { 255, { 0, 1, 2, 3 } },
    };
    for (const Case& test : cases) {
        std::vector<unsigned> survivors = survivorsAt(test.alpha);
        survivors.resize(std::min(survivors.size(), test.firstSurvivors.size()));
        EXPECT_EQ(survivors, test.firstSurvivors) << "alpha " << test.alpha;
    }
    for (unsigned a = 0; a < 256; ++a)
        ASSERT_EQ(survivorsAt(a).size(), a + 1) << "alpha " << a;
}

TEST(Alpha, ImageConversionsWorkPerPixelAndKeepAlpha)
{
    const std::vector<std::uint8_t> straight {
        200, 100, 50, 255, // opaque: unchanged
        200, 100, 50, 128, // half: 100 50 25
        200, 100, 50, 0, // clear: colour dropped
        255, 255, 255, 1, // faint white
    };
    Image image = ImageIO::fromStraight(2, 2, straight);
    EXPECT_EQ(image.pixels, (std::vector<std::uint8_t> { 200, 100, 50, 255, 100, 50, 25, 128, 0, 0, 0, 0, 1, 1, 1, 1 }));
    EXPECT_EQ(ImageIO::toStraight(image),
        (std::vector<std::uint8_t> { 200, 100, 50, 255, 199, 100, 50, 128, 0, 0, 0, 0, 255, 255, 255, 1 }));
}
