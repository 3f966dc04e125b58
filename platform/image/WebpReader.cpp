/*
 * Decodes a still WebP through libwebp: the header is read first, so animations and unacceptable
 * sizes are turned away before the pixel buffer is allocated.
 */
#include "platform/image/WebpReader.h"

#include <webp/decode.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace dioravel::WebpReader {

bool hasSignature(std::span<const std::uint8_t> bytes)
{
    // Bytes 4 to 7 hold the RIFF chunk's size and are not compared.
    return bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0
        && std::memcmp(bytes.data() + 8, "WEBP", 4) == 0;
}

Result<Image> decode(std::span<const std::uint8_t> bytes)
{
    if (!hasSignature(bytes))
        return Error { "not a WebP image" };
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(bytes.data(), bytes.size(), &features) != VP8_STATUS_OK)
        return Error { "WebP: unreadable header" };
    if (features.has_animation)
        return Error { "WebP: animations are not read" };
    // Raising negatives to 0 keeps them from turning into huge unsigned sizes.
    Result<void> size = ImageIO::checkDecodable(std::uint64_t(std::max(features.width, 0)),
        std::uint64_t(std::max(features.height, 0)));
    if (!size)
        return size.error();
    // Rows are packed without padding, hence the stride of width * 4 below. libwebp writes
    // straight alpha, which fromStraight takes from here.
    std::vector<std::uint8_t> rgba(std::size_t(features.width) * std::size_t(features.height) * 4);
    if (!WebPDecodeRGBAInto(bytes.data(), bytes.size(), rgba.data(), rgba.size(), features.width * 4))
        return Error { "WebP: unreadable picture data" };
    return ImageIO::fromStraight(features.width, features.height, rgba);
}

}
