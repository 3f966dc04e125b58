#pragma once

#include "platform/base/Result.h"
#include "platform/image/Image.h"

#include <cstdint>
#include <span>
#include <vector>

namespace dioravel::PngCodec {

bool hasSignature(std::span<const std::uint8_t> bytes);
// Any bit depth, colour type or interlacing, to premultiplied RGBA8.
Result<Image> decode(std::span<const std::uint8_t> bytes);
// 8-bit RGBA, straight alpha.
Result<std::vector<std::uint8_t>> encode(const Image& image);

}
