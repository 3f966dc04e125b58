#pragma once

#include "platform/base/Result.h"
#include "platform/image/Image.h"

#include <cstdint>
#include <span>
#include <vector>

namespace dioravel::JpegCodec {

bool hasSignature(std::span<const std::uint8_t> bytes);
// Greyscale or colour, to an opaque image.
Result<Image> decode(std::span<const std::uint8_t> bytes);
Result<std::vector<std::uint8_t>> encode(const Image& image, int quality);

}
