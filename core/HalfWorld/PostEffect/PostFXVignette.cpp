#include "core/HalfWorld/PostEffect/PostFXVignette.h"

#include "core/HalfWorld/PostEffect/PostFXShaderMath.h"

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

void vignetteRow(int width, float aspect, float v, int low, int n, float* amounts)
{
    vignetteRowCloned(width, aspect, v, low, n, amounts);
}

}
