#pragma once

#include <algorithm>
#include <cmath>

namespace dioravel {

// Keeps a mixed sample below full scale: untouched up to the knee, then bent smoothly toward 1
// without reaching it. Music and a near thunder together can sum past 1, which a file or a
// sound card would otherwise cut flat.
inline constexpr float softLimitKnee = 0.9f;

inline float softLimit(float x)
{
    constexpr float knee = softLimitKnee;
    float magnitude = std::abs(x);
    if (magnitude <= knee)
        return x;
    float bent = knee + (1 - knee) * std::tanh((magnitude - knee) / (1 - knee));
    return std::min(bent, 0.99999994f) * (x < 0 ? -1.0f : 1.0f);
}

}
