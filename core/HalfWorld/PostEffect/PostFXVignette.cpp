#include "core/HalfWorld/PostEffect/PostFXVignette.h"

#include "core/HalfWorld/PostEffect/PostFXShaderMath.h"

#include <algorithm>

namespace dioravel::PostFX {

namespace {

// Wider vectors where the processor has them; the square root is exact in any of them. File-local,
// as clang 14 wants clones.
[[gnu::target_clones("arch=x86-64-v4", "avx2", "default")]] void vignetteRowCloned(int width, float aspect, float v, int low, int n,
    float* __restrict amounts)
{
    for (int x = 0; x < n; ++x)
        amounts[x] = ShaderMath::vignetteAmount((float(low + x) + 0.5f) / float(width), v, aspect);
}

}

VignetteClear vignetteClear(int width, float aspect, float v)
{
    auto clear = [&](int x) { return ShaderMath::vignetteAmount((float(x) + 0.5f) / float(width), v, aspect) == 0.0f; };
    // Every step of the amount is monotonic in the distance from the middle column, which falls
    // to it and rises after it: the clear columns are one run through it, found by halving.
    const int middle = (width - 1) / 2;
    if (width <= 0 || !clear(middle))
        return {};
    int low = 0, lowEnd = middle; // the first clear column is in [low, lowEnd]
    while (low < lowEnd) {
        const int at = low + (lowEnd - low) / 2;
        if (clear(at))
            lowEnd = at;
        else
            low = at + 1;
    }
    int high = middle + 1, highEnd = width; // the first one past them is in [high, highEnd]
    while (high < highEnd) {
        const int at = high + (highEnd - high) / 2;
        if (clear(at))
            high = at + 1;
        else
            highEnd = at;
    }
    return { low, high };
}

void vignetteRow(int width, float aspect, float v, int low, int n, float* amounts, VignetteClear clear)
{
    const int from = std::clamp(clear.low, low, low + n);
    const int to = std::clamp(clear.high, from, low + n);
    vignetteRowCloned(width, aspect, v, low, from - low, amounts);
    std::fill(amounts + (from - low), amounts + (to - low), 0.0f);
    vignetteRowCloned(width, aspect, v, to, low + n - to, amounts + (to - low));
}

}
