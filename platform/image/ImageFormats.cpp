/*
 * Picks a reader by testing signatures in a fixed order and passing the bytes whole to the first
 * that matches. That reader's answer is final: if it fails, its error goes back to the caller and
 * no later reader is tried.
 */
#include "platform/image/ImageFormats.h"

#include "platform/image/BmpReader.h"
#include "platform/image/GifReader.h"
#include "platform/image/HeifReader.h"
#include "platform/image/JpegCodec.h"
#include "platform/image/PngCodec.h"
#include "platform/image/TiffReader.h"
#include "platform/image/WebpReader.h"

namespace dioravel::ImageFormats {

Result<Image> decode(std::span<const std::uint8_t> bytes)
{
    // ImageIO::decode tests these two signatures again to choose its codec.
    if (PngCodec::hasSignature(bytes) || JpegCodec::hasSignature(bytes))
        return ImageIO::decode(bytes);
    if (GifReader::hasSignature(bytes))
        return GifReader::decode(bytes);
    if (WebpReader::hasSignature(bytes))
        return WebpReader::decode(bytes);
    if (TiffReader::hasSignature(bytes))
        return TiffReader::decode(bytes);
    if (BmpReader::hasSignature(bytes))
        return BmpReader::decode(bytes);
    if (HeifReader::hasSignature(bytes))
        return HeifReader::decode(bytes);
    return Error { "not a PNG, JPEG, GIF, WebP, TIFF, BMP or HEIF image" };
}

}
