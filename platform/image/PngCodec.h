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
// The picture fitted into side x side (as BoxFit fits it), read a row at a time: one row of the
// picture is held, never the whole, interlaced or not.
Result<Image> decodeFitted(std::span<const std::uint8_t> bytes, int side);
// 8-bit RGBA, straight alpha.
Result<std::vector<std::uint8_t>> encode(const Image& image);

}
