#pragma once

#include "platform/base/Result.h"
#include "platform/image/Image.h"

#include <cstdint>
#include <span>

namespace dioravel::HeifReader {

// HEIF and AVIF files (an "ftyp" box naming one of their brands).
bool hasSignature(std::span<const std::uint8_t> bytes);
// The primary picture, turned and cropped as the file asks.
Result<Image> decode(std::span<const std::uint8_t> bytes);

}
