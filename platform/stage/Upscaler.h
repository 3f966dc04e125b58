#pragma once

#include "platform/image/Image.h"
#include "platform/stage/Renderer.h"

namespace dioravel {

// Device pixel (i, j) of the target shows art pixel ((i + shiftX) / zoom, (j + shiftY) / zoom),
// integer division; 0 <= shift < zoom. The art must be large enough for that. With a previous
// art of the same size, whose rows the target already shows, only rows that differ from it are
// written. Returns the device rows written.
RowSpan upscale(const Image& art, int zoom, int shiftX, int shiftY, const DeviceBuffer& target, const Image* previous);

}
