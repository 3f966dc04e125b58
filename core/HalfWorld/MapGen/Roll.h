#pragma once

#include "core/Primitives/SeededRNG.h"

#include <cstdint>

namespace dioravel {

// A uniform integer in lo ... hi; lo without a draw when hi <= lo.
inline int roll(SeededRNG& rng, int lo, int hi)
{
    if (hi <= lo)
        return lo;
    return int(std::int64_t(lo) + std::int64_t(rng.below(std::uint64_t(std::int64_t(hi) - lo + 1))));
}

// next(upperBound:) of a small positive count.
inline int nextBelow(SeededRNG& rng, int upperBound)
{
    return int(rng.below(std::uint64_t(upperBound)));
}

}
