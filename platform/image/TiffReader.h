#pragma once

#include "platform/base/Result.h"
#include "platform/image/Image.h"

#include <cstdint>
#include <span>

namespace dioravel::TiffReader {

bool hasSignature(std::span<const std::uint8_t> bytes);
// The first page, in any layout libtiff turns into RGBA, turned upright.
Result<Image> decode(std::span<const std::uint8_t> bytes);

}
