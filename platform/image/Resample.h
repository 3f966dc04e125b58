#pragma once

#include "platform/image/Image.h"

// Changing an image's size by averaging the source area under each target pixel (premultiplied,
// so transparent pixels add no colour). Enlarging repeats pixels with blended seams.
namespace dioravel::Resample {

// width and height at least 1; an empty source gives a transparent image of that size.
Image area(const Image& source, int width, int height);

}
