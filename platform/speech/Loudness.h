#pragma once

#include <cstddef>

namespace dioravel::Loudness {

// The level of a block in decibels: 20 log10 of the first channel's root mean square (floored at
// 1e-7); -100 for an empty block.
float decibels(const float* interleaved, std::size_t frames, int channels);

// A meter's reading 0 ... 1: -55 dB and below give 0, -10 dB and above 1; not a number gives 0.
double meter(float decibels);

}
