#pragma once

#include "platform/image/Image.h"

namespace dioravel::ImageScaling {

// The image stretched to width x height, each target pixel taking the source pixel under its
// centre (no interpolation: hard pixel edges). An empty source or size gives a blank image.
Image stretchNearest(const Image& source, int width, int height);

}
