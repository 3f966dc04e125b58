// The output's tanh over a block, in the widest float lanes the processor has.
#include "core/Sound/SoundMath.h"
#include "platform/base/CpuFeatures.h"

namespace dioravel {

namespace {

// A function, not a lambda: a lambda is built without AVX2 and would take the lanes in other
// registers than the AVX2 caller hands them in.
template<class V>
[[gnu::always_inline]] inline V bend(V in)
{
    return soundMath::withSignOf(soundMath::tanhOfMagnitude<7>(magnitude(in)), in);
}

template<class V>
[[gnu::always_inline]] inline void saturateIn(float* samples, int count)
{
    constexpr int width = int(sizeof(V) / sizeof(float));
    int i = 0;
    for (; i + width <= count; i += width) {
        V in;
        __builtin_memcpy(&in, samples + i, sizeof in);
        const V out = bend(in);
        __builtin_memcpy(samples + i, &out, sizeof out);
    }
    if (i < count) {
        V in {};
        for (int k = 0; i + k < count; ++k)
            in[k] = samples[i + k];
        const V out = bend(in);
        for (int k = 0; i + k < count; ++k)
            samples[i + k] = out[k];
    }
}

[[gnu::target("avx2"), gnu::flatten]] void saturateEight(float* samples, int count)
{
    saturateIn<EightFloats>(samples, count);
}

}

void saturate(float* samples, int count)
{
    if (CpuFeatures::hasAvx2())
        saturateEight(samples, count);
    else
        saturateIn<FloatLanes<4>>(samples, count);
}

}
