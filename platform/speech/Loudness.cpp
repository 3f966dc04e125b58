/*
 * Measures a block's level and maps decibels onto a meter's range.
 */
#include "platform/speech/Loudness.h"

#include <algorithm>
#include <cmath>

namespace dioravel::Loudness {

float decibels(const float* interleaved, std::size_t frames, int channels)
{
    if (!interleaved || frames == 0 || channels < 1)
        return -100.0f;
    double sum = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        double sample = interleaved[i * std::size_t(channels)];
        sum += sample * sample;
    }
    float rms = float(std::sqrt(sum / double(frames)));
    // The floor keeps silence from giving minus infinity; it reads as -140 dB.
    return 20.0f * std::log10(std::max(rms, 1e-7f));
}

double meter(float decibels)
{
    // -32.5 dB, halfway, gives 0.5.
    double level = (double(decibels) + 55.0) / 45.0;
    // Tested first because clamp would let a NaN through.
    if (std::isnan(level))
        return 0;
    return std::clamp(level, 0.0, 1.0);
}

}
