#pragma once

#include "core/HalfWorld/PostEffect/PostFXShader.h"

#include <bit>
#include <cstdint>

namespace dioravel::PostFX {

// An RGBA pixel read or written whole: red in the low byte.
using Packed [[gnu::may_alias]] = std::uint32_t;
static_assert(std::endian::native == std::endian::little);

// Pointers to one row of what a pixel keeps while the art around it stays the same: its graded
// colour before the dapple, the factor its grade is scaled by (the sun falloff, what a light
// keeps of its own colour, the haze's complement and the vignette), and the colour added to it
// (that light's own colour and the bloom, then the haze).
struct KeptRow {
    float* graded[3];
    float* scale;
    float* added[3];
};

// The grade from the dapple on: tone, saturation, black point and cap, then the kept terms, fog
// and shafts, written as premultiplied pixels, in one loop the compiler can vectorise. With
// D = (1 - haze) x darken and E = haze colour x haze x darken, the steps after the grade,
// mix(mix(s, fog, F) + shafts, haze, haze) x darken, are (s D + E)(1 - F) + F (fog D + E)
// + shafts D; s D + E is kept. The grade's steps are regrouped the same way (a product or sum
// moved by one rounding at most, far below a level).
struct Finish {
    const ShaderInputs& in;
    int width;
    float hazeAt;

    void run(bool fogOn, const KeptRow& kept,
        const float* __restrict lifted, const float* __restrict fogAmount, const float* __restrict shine,
        const float* __restrict vignetteRow, const Packed* __restrict source, Packed* __restrict target) const;
};

}
