#pragma once

#include "platform/base/Result.h"
#include "platform/image/Image.h"

#include <cstdint>
#include <span>

namespace dioravel::WebpReader {

bool hasSignature(std::span<const std::uint8_t> bytes);
// A still picture, lossy or lossless, with or without alpha; animations are refused.
Result<Image> decode(std::span<const std::uint8_t> bytes);

}
