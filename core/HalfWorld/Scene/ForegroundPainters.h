#pragma once

#include "core/Primitives/Canvas.h"
#include "core/Primitives/SeededRNG.h"

#include <span>

// The element painters of the foreground strip. Each paints around column x on ground line h,
// wraps columns into the canvas, skips rows outside it, and continues the strip's draws.
namespace dioravel::ForegroundHD::Painters {

void bush(Canvas& canvas, double x, double r, int h, std::span<const RGBA> ramp, RGBA glow, SeededRNG& rng, bool snowy);
void rock(Canvas& canvas, double x, double r, int h, RGBA base, double f, RGBA glow, bool snowCap);
void bamboo(Canvas& canvas, double x, int h, double shade, SeededRNG& rng);
void dryGrass(Canvas& canvas, double x, int h, double shade, SeededRNG& rng);
void frond(Canvas& canvas, double x, int h, double shade, RGBA glow, SeededRNG& rng);
void reeds(Canvas& canvas, double x, int h, double shade, SeededRNG& rng);
void candy(Canvas& canvas, double x, int h, double shade, SeededRNG& rng);
void deadBranch(Canvas& canvas, double x, int h, double shade, SeededRNG& rng);

// Writes one pixel with the column wrapped into the canvas; rows outside are skipped.
void put(Canvas& canvas, int column, int row, RGBA colour);

}
