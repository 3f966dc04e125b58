/*
 * Shapes raw outputs of next() into bounded integers and reals; the integer ranges and
 * realThrough() go through below(). Redraws make the number of outputs used vary, so changing one
 * draw can shift the sequence for those after it.
 */
#include "core/Primitives/SeededRNG.h"

#include <cmath>

namespace dioravel {

namespace {

constexpr double unit = 1.0 / 9007199254740992.0; // 2^-53
constexpr std::uint64_t mantissaMask = (std::uint64_t(1) << 53) - 1;

}

std::uint64_t SeededRNG::below(std::uint64_t n)
{
    assert(n > 0);
    unsigned __int128 m = (unsigned __int128)next() * n;
    // Low halves under 2^64 mod n would favour some results; for n = 6 that is 4. The threshold is
    // below n, so the division waits until it can matter.
    if (std::uint64_t(m) < n) {
        std::uint64_t threshold = (0 - n) % n; // (2^64 - n) mod n
        while (std::uint64_t(m) < threshold)
            m = (unsigned __int128)next() * n;
    }
    return std::uint64_t(m >> 64);
}

std::int64_t SeededRNG::intUpTo(std::int64_t lo, std::int64_t hi)
{
    assert(lo < hi);
    return std::int64_t(std::uint64_t(lo) + below(std::uint64_t(hi) - std::uint64_t(lo)));
}

std::int64_t SeededRNG::intThrough(std::int64_t lo, std::int64_t hi)
{
    assert(lo <= hi);
    std::uint64_t width = std::uint64_t(hi) - std::uint64_t(lo) + 1;
    // Only the full 64-bit range wraps the width to 0, which below() cannot take.
    if (width == 0)
        return std::int64_t(next());
    return std::int64_t(std::uint64_t(lo) + below(width));
}

double SeededRNG::realUpTo(double lo, double hi)
{
    assert(lo < hi && std::isfinite(hi - lo));
    for (;;) {
        double v = (double(next() & mantissaMask) * unit) * (hi - lo) + lo;
        // Rounding can land on hi, which is excluded, so that draw is repeated.
        if (v != hi)
            return v;
    }
}

double SeededRNG::realThrough(double lo, double hi)
{
    // One value more than 2^53 makes hi itself reachable.
    std::uint64_t r = below((std::uint64_t(1) << 53) + 1);
    if (r == std::uint64_t(1) << 53)
        return hi;
    return lo + (hi - lo) * (double(r) * unit);
}

}
