#pragma once

#include "platform/stage/Damage.h"

#include <span>
#include <vector>

namespace dioravel {

// The pixels of `boxes` within `within` as rectangles in bands of rows from the top, every
// rectangle of a band as high as the band, from the left, none overlapping or touching another of
// its band; two touching bands never hold the same columns. Each pixel lies in one rectangle, so a
// put of each shows every pixel once, and boxes that touch are put as one.
namespace ClipBands {

void band(std::span<const PixelBox> boxes, const PixelBox& within, std::vector<PixelBox>& bands);

}

}
