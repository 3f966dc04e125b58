#pragma once

#include "platform/image/Image.h"

#include <cstdint>
#include <span>

// The orientation a camera records in a JPEG's Exif block, and turning the decoded pixels upright.
namespace dioravel::Orientation {

// The Exif orientation 1...8 of a JPEG file's bytes; 1 (upright) when there is none, when it is
// out of range, or when the file is not a JPEG. Every length and offset is checked before it is
// read.
int exifOrientation(std::span<const std::uint8_t> bytes);

// The image as it should be shown: 2 mirrors, 3 turns half round, 4 flips, 5 transposes, 6 turns
// a quarter clockwise, 7 transverses, 8 turns a quarter anticlockwise; 5 to 8 swap the sides.
Image upright(const Image& image, int orientation);

}
