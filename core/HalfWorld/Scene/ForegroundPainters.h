#pragma once

#include "core/HalfWorld/Foundation/PaintContext.h"
#include "core/Primitives/Canvas.h"
#include "core/Primitives/SeededRNG.h"

#include <span>

// The element painters of the foreground strip. Each paints around column x on ground line h,
// wraps columns into the canvas, skips rows outside it, and continues the strip's draws; those
// with a paint context take their snow and leaves from it.
namespace dioravel::ForegroundHD::Painters {

void bush(Canvas& canvas, double x, double r, int h, std::span<const RGBA> ramp, RGBA glow, SeededRNG& rng, bool snowy, const PaintContext& paint);
void rock(Canvas& canvas, double x, double r, int h, RGBA base, double f, RGBA glow, bool snowCap, const PaintContext& paint);
void bamboo(Canvas& canvas, double x, int h, double shade, SeededRNG& rng, const PaintContext& paint);
void dryGrass(Canvas& canvas, double x, int h, double shade, SeededRNG& rng);
void frond(Canvas& canvas, double x, int h, double shade, RGBA glow, SeededRNG& rng, const PaintContext& paint);
void reeds(Canvas& canvas, double x, int h, double shade, SeededRNG& rng, const PaintContext& paint);
void candy(Canvas& canvas, double x, int h, double shade, SeededRNG& rng);
void deadBranch(Canvas& canvas, double x, int h, double shade, SeededRNG& rng);

// Writes one pixel with the column wrapped into the canvas; rows outside are skipped.
void put(Canvas& canvas, int column, int row, RGBA colour);

}
