#pragma once

#include "platform/base/Result.h"
#include "platform/image/Image.h"

#include <cstdint>
#include <span>

namespace dioravel::ImageFormats {

// PNG, JPEG, GIF, WebP, TIFF, BMP or HEIF, told apart by their signatures, each read within the
// limits of ImageIO::decode.
Result<Image> decode(std::span<const std::uint8_t> bytes);

}
