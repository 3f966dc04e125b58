#include "core/HalfWorld/PostEffect/PostFXVignette.h"

#include "core/HalfWorld/PostEffect/PostFXShaderMath.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace dioravel;

namespace {

// On pictures of even and odd sizes, wide and narrow, each row's amounts, whole or from a column
// past its start, are bit for bit what the amount of each pixel is: the columns left clear are
// exactly those where it is nought.
TEST(PostFXVignette, ARowGivesEachPixelsAmount)
{
    struct Size {
        int width, height;
    };
    for (Size size : { Size { 720, 450 }, Size { 61, 30 }, Size { 97, 31 }, Size { 30, 97 }, Size { 2, 3 }, Size { 1, 1 } }) {
        const float aspect = float(size.width) / float(size.height);
        bool anyClear = false;
        for (int row = 0; row < size.height; ++row) {
            SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height) + ", row " + std::to_string(row));
            const float v = (float(size.height - 1 - row) + 0.5f) / float(size.height);
            const PostFX::VignetteClear clear = PostFX::vignetteClear(size.width, aspect, v);
            anyClear = anyClear || clear.low < clear.high;
            std::vector<float> expected(std::size_t(size.width));
            for (int x = 0; x < size.width; ++x)
                expected[std::size_t(x)] = PostFX::ShaderMath::vignetteAmount((float(x) + 0.5f) / float(size.width), v, aspect);
            for (int low : { 0, size.width / 3 }) {
                std::vector<float> amounts(std::size_t(size.width - low));
                PostFX::vignetteRow(size.width, aspect, v, low, size.width - low, amounts.data(), clear);
                EXPECT_EQ(std::memcmp(amounts.data(), expected.data() + low, amounts.size() * sizeof(float)), 0) << "from column " << low;
            }
        }
        if (size.width > 10) {
            EXPECT_TRUE(anyClear) << size.width << " x " << size.height;
        }
    }
}

}
