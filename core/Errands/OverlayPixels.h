#pragma once

#include "core/World/ErrandWalker.h"
#include "platform/image/Image.h"
#include "platform/stage/Color.h"
#include "platform/stage/Geometry.h"

#include <cstdint>

// Pixels of the layers drawn over the Desktop: label plates, and the blend of a layer's own
// pixels over the view's.
namespace dioravel::OverlayPixels {

// A rounded rectangle of `size` points at `scale` pixels a point, corners of `corner` points,
// premultiplied.
Image roundedRectangle(Size size, double scale, double corner, Color color);
// The same, filled with `fill` inside a rim of `stroke` `lineWidth` points wide.
Image roundedFrame(Size size, double scale, double corner, Color fill, Color stroke, double lineWidth);

// Takes from a premultiplied picture spanning `frame` (global points, y up, rows from the top)
// what the cover's alpha stands in front of, sampled at each pixel's centre.
void hideCovered(Image& picture, const Rect& frame, const ErrandCover& cover);

// Source-over of premultiplied pixels, both rows `count` pixels long; the target may be in
// blue-first order.
void blendRow(std::uint8_t* target, const std::uint8_t* source, int count, bool swapped);

}
