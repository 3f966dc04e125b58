#pragma once

#include "platform/stage/Damage.h"

#include <span>
#include <vector>

namespace dioravel {

// The pixels of `boxes` within `within` as rectangles in the order a clip set "YX-banded" must
// have: bands of rows from the top, every rectangle of a band as high as the band, from the left,
// none overlapping or touching another of its band; two touching bands never hold the same
// columns. Given so, the server takes the clip as it is instead of sorting and merging it into
// that form itself on every frame.
namespace ClipBands {

void band(std::span<const PixelBox> boxes, const PixelBox& within, std::vector<PixelBox>& bands);

}

}
