/*
 * Turns one 64-bit state into reals, integers and coin flips; each draw advances it, but an empty
 * range returns low without drawing.
 */
#pragma once

#include "platform/runloop/RandomSource.h"

#include <cstdint>

namespace dioravel {

// Draws from a fixed seed (splitmix64), so that runs to compare draw the same frames.
class SeededRandom final : public RandomSource {
public:
    // The top 53 bits fit a double exactly, giving a fraction from 0 to below 1.
    double uniform(double low, double high) override { return high <= low ? low : low + (high - low) * double(next() >> 11) * 0x1p-53; }
    std::int64_t uniformInt(std::int64_t low, std::int64_t high) override
    {
        // Both ends can come up: 3 to 5 takes the remainder by 3, so adds 0, 1 or 2.
        return high <= low ? low : low + std::int64_t(next() % (std::uint64_t(high - low) + 1));
    }
    bool coin() override { return (next() & 1) != 0; }

private:
    std::uint64_t next()
    {
        std::uint64_t z = (m_state += 0x9e3779b97f4a7c15u);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
        return z ^ (z >> 31);
    }
    std::uint64_t m_state = 12345;
};

}
