#pragma once

#include "core/Primitives/RGBA.h"

#include <array>
#include <cstdint>
#include <optional>

namespace dioravel {

struct Palette;

// The material of a sculpted prop: a five-shade ramp (darkest first), a surface texture, an
// outline colour, an optional second ramp shown in stripes or blotches, and an unlit flag.
struct PropMat {
    enum class Tex : std::uint8_t {
        smooth,
        stone,
        masonry,
        marble,
        wood,
        planks,
        fur,
        wool,
        feather,
        leaf,
        metal,
        crystal,
        cloth,
        hay,
        water,
        bark,
        scales,
        spots,
        stripes,
        glow,
    };

    static constexpr int shadeCount = 5;
    using Ramp = std::array<RGBA, shadeCount>;

    Ramp ramp {};
    Tex tex = Tex::smooth;
    RGBA outline {};
    std::optional<Ramp> alt;
    bool flat = false;

    // The five shades of colour c: two darks leaning toward the palette's shadow ink, c itself,
    // two lights leaning toward a warm cream.
    static Ramp rampFor(RGBA c, const Palette& palette);

    friend bool operator==(const PropMat&, const PropMat&) = default;
};

}
