#pragma once

#include "core/HalfWorld/Props/PropMat.h"
#include "core/HalfWorld/Props/Vec3.h"

#include <cstdint>

// The surface textures of sculpted props: each changes a pixel's tone (its unquantised shade)
// by a rule of the pixel's position, normal, light and the render's seed.
namespace dioravel::PropTexture {

struct Sample {
    int x = 0;
    int y = 0;
    Vec3 normal;
    // The pixel's diffuse light term, 0...1.
    double diffuse = 0;
};

// The tone after the texture: crystal replaces it outright, every other texture adjusts it.
double shade(PropMat::Tex tex, double tone, const Sample& sample, std::int64_t seed);

}
