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
// The picture fitted into side x side (as BoxFit fits it): libjpeg decodes it at the smallest
// eighth of its size that still covers that, a row at a time. Progressive pictures, which libjpeg
// holds whole while their scans arrive, are refused above ImageIO::maxHeldPixels.
Result<Image> decodeFitted(std::span<const std::uint8_t> bytes, int side);
Result<std::vector<std::uint8_t>> encode(const Image& image, int quality);

}
