#pragma once

#include "core/HalfWorld/Judgement/LightKind.h"

#include <array>

namespace dioravel {
struct WorldSpec;
}

namespace dioravel::Light {

using Colour3 = std::array<float, 3>;
using Colour4 = std::array<float, 4>;

// The grade of a generated world and the strengths of its effects: the post effect grades with it,
// and the scene's lamps, motes and cast shadows read the same value.
struct Look {
    float exposure = 1;
    float gamma = 1.1f;
    float contrast = 1.12f;
    float saturation = 1.1f;
    Colour3 shadowTint {};
    Colour3 highTint {};
    Colour3 lift {};
    // rgb and strength at the top of the view.
    Colour4 haze {};
    Colour4 shafts {};
    float dapple = 0;
    float bloom = 0;
    float bloomThreshold = 0;
    float vignette = 0;
    float blur = 1.3f;
    float focusY = 0.5f;
    float focusBand = 0.4f;
    float glow = 0;
    Colour3 glowColour {};
    int motes = 0;
    Colour3 moteColour {};
    double shadowStrength = 0;
    float blackPoint = 0;
    float saturationCap = 1;
    float fog = 0;
    Colour3 fogColour {};
    float sunFalloff = 0.2f;
    double shadowLength = 1;
    // 1: the sun stands upper left and shadows fall to the right; -1 mirrored.
    double shadowSide = 1;

    friend bool operator==(const Look&, const Look&) = default;
};

// The kind's own column, before the world's night, gloom, lava and snow adjustments.
Look kindLook(LightKind kind);

// The look of a world of this kind of light: the kind's column, the night exposure, the swampy or
// overcast gloom, the lava colours (when lava is the world's liquid or its biome is volcanic), and
// the snow cap last.
Look look(const WorldSpec& spec, LightKind kind, bool lavaLiquid);

}
