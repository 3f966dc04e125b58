#pragma once

#include "core/HalfWorld/CustomProps/Sketch.h"
#include "core/HalfWorld/Foundation/PropArt.h"

#include <cstdint>
#include <vector>

// Turns a drawn sketch into finished pixel art: cropped and cleaned, lit from the upper left,
// banded into its materials' five shades with an ordered dither, textured, edged where parts
// overlap, snow-capped on snowy palettes, outlined, and measured for its foot, shadow and lights.
namespace dioravel::Finisher {

// The light direction: from the upper left and in front.
extern const Normal light;

PropArt finish(const Sketch& sketch, const Palette& palette, std::int64_t seed);
// Crops to the rows and columns that hold material.
void trim(Sketch& sketch);
// Fills pinholes and removes lone specks that are not details, in two passes.
void cleanMask(Sketch& sketch);
// Normals of a rounded cushion over the mask, rising to `radius` inside its edge.
std::vector<Normal> pillow(const std::vector<char>& mask, int w, int h, float radius);

}
