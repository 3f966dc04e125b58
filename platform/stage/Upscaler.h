#pragma once

#include "platform/image/Image.h"
#include "platform/stage/Damage.h"
#include "platform/stage/Renderer.h"

#include <span>

namespace dioravel {

// Device pixel (i, j) of the target shows art pixel ((i + shiftX) / zoom, (j + shiftY) / zoom),
// integer division; 0 <= shift < zoom. The art must be large enough for that. Writes the
// region's pixels (clipped to the target) and no others.
void upscale(const Image& art, int zoom, int shiftX, int shiftY, const DeviceBuffer& target, const PixelBox& region);
// The same for each of many regions, in one call.
void upscale(const Image& art, int zoom, int shiftX, int shiftY, const DeviceBuffer& target, std::span<const PixelBox> regions);

}
