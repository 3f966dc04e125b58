/*
 * Paints random light streaks up to 4 pixels long, one for every 60 pixels of area and at least
 * one: 40 by 6 gives four. The generator is seeded from k, width and height alone, and each streak
 * draws its length, column and row in that order, so reordering the draws changes the patterns.
 */
#include "core/SideView/Ambience/GlintFrames.h"

#include <algorithm>
#include <cstdint>

namespace dioravel::GlintFrames {

namespace {

// SplitMix64 in form, but with its own first multiplier (...E5E9B9, not the published ...E4E5B9):
// the glint patterns depend on it, so it is not the foundation's generator.
class GlintRandom {
public:
    explicit GlintRandom(std::uint64_t state)
        : m_state(state)
    {
    }

    std::uint64_t next()
    {
        m_state += 0x9E3779B97F4A7C15;
        std::uint64_t z = m_state;
        z ^= z >> 30;
        z *= 0xBF58476D1CE5E9B9;
        z ^= z >> 27;
        z *= 0x94D049BB133111EB;
        return z ^ (z >> 31);
    }

private:
    std::uint64_t m_state;
};

constexpr std::uint8_t glint[4] { 235, 248, 255, 255 };

}

Image frame(int k, int width, int height)
{
    auto picture = Image::blank(std::max(width, 0), std::max(height, 0));
    if (picture.empty())
        return picture;
    auto w = std::uint64_t(width);
    auto h = std::uint64_t(height);
    GlintRandom random(std::uint64_t(k) * 7919 + w * 31 + h);
    std::uint64_t glints = w * h < 60 ? 1 : w * h / 60;
    for (std::uint64_t i = 0; i < glints; ++i) {
        std::uint64_t length = 2 + random.next() % 3;
        // The range is at least 1, which avoids a modulo by zero: at width 3 and length 4, x0 is 0
        // and x1 is cut to 3.
        std::uint64_t x0 = random.next() % std::max<std::uint64_t>(w > length ? w - length : 0, 1);
        std::uint64_t x1 = std::min(x0 + length, w);
        auto row = int(random.next() % h);
        for (auto x = x0; x < x1; ++x)
            std::copy(glint, glint + 4, picture.pixel(int(x), row));
    }
    return picture;
}

}
