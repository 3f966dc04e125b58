#pragma once

#include "platform/base/Result.h"
#include "platform/image/Image.h"

#include <cstdint>
#include <span>

namespace dioravel::BmpReader {

bool hasSignature(std::span<const std::uint8_t> bytes);
// Uncompressed Windows bitmaps (info header or later): 1, 4 and 8 bits with a palette; 16, 24 and
// 32 bits, with or without bit-field masks. Alpha only where a mask names it. Run-length
// compressed and embedded JPEG or PNG bitmaps are refused.
Result<Image> decode(std::span<const std::uint8_t> bytes);

}
