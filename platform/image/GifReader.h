#pragma once

#include "platform/base/Result.h"
#include "platform/image/Image.h"

#include <cstdint>
#include <span>

namespace dioravel::GifReader {

bool hasSignature(std::span<const std::uint8_t> bytes);
// The first frame, placed on the logical screen; the screen elsewhere and the frame's transparent
// colour are transparent.
Result<Image> decode(std::span<const std::uint8_t> bytes);

}
