/*
 * Steps a 64-bit state by a constant and mixes a copy of it into each draw, so equal states give
 * equal sequences.
 */
#include "core/SideView/Scene/SplitMix64.h"

namespace dioravel {

std::uint64_t SplitMix64::next()
{
    m_state += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = m_state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::uint64_t SplitMix64::below(std::uint64_t bound)
{
    if (bound == 0)
        return 0;
    // 2^64 mod bound, in wrapping arithmetic.
    std::uint64_t threshold = (0 - bound) % bound;
    while (true) {
        unsigned __int128 product = (unsigned __int128)next() * bound;
        // Redrawing low halves under the threshold keeps results equally likely; for bound 3 it is
        // 1.
        if (std::uint64_t(product) >= threshold)
            return std::uint64_t(product >> 64);
    }
}

}
