/*
 * Puts size checks, alpha conversion and file access around the PNG and JPEG codecs. Reading loads
 * the whole file, picks a codec by signature and puts the path in front of a decoding error;
 * writing encodes in memory first and touches the disk only once that has succeeded. Both codecs
 * call back into the size checks here, so the limits are the same in each direction.
 */
#include "platform/image/Image.h"

#include "platform/files/Files.h"
#include "platform/image/Alpha.h"
#include "platform/image/JpegCodec.h"
#include "platform/image/PngCodec.h"

#include <cassert>
#include <string>

namespace dioravel::ImageIO {

namespace {

Error annotated(const std::filesystem::path& path, const Error& error)
{
    return Error { path.string() + ": " + error.message };
}

// Takes the encoder's result unopened, so a failed encoding ends here with the path added and an
// existing file stays as it was.
Result<void> writeBytes(const std::filesystem::path& path, const Result<std::vector<std::uint8_t>>& bytes)
{
    if (!bytes)
        return annotated(path, bytes.error());
    std::string_view view(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    return Files::writeAtomically(path, view);
}

// Shared by read and readFitted, which differ only in the decoder they pass. The decoder gets a
// view into the local string, so what it returns must not refer to those bytes.
template<typename Decode>
Result<Image> readWith(const std::filesystem::path& path, Decode decoder)
{
    // An error from Files is passed on as it comes; only decoding errors get the path added here.
    Result<std::string> bytes = Files::readWhole(path, maxFileBytes);
    if (!bytes)
        return bytes.error();
    Result<Image> image = decoder({ reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size() });
    if (!image)
        return annotated(path, image.error());
    return image;
}

}

Result<void> checkDecodable(std::uint64_t width, std::uint64_t height)
{
    if (width == 0 || height == 0)
        return Error { "image has no pixels (" + std::to_string(width) + "x" + std::to_string(height) + ")" };
    // The sides are tested before the product, so the multiplication can't overflow: it is reached
    // only with both at most 16384. The limits themselves are allowed: 16384x4096 is exactly
    // 67108864 pixels and passes, 16384x4097 is refused.
    if (width > std::uint64_t(maxSide) || height > std::uint64_t(maxSide)
        || width * height > std::uint64_t(maxPixels)) {
        return Error { "image of " + std::to_string(width) + "x" + std::to_string(height)
            + " pixels refused: the limit is " + std::to_string(maxSide) + " pixels a side and "
            + std::to_string(maxPixels) + " pixels in all" };
    }
    return {};
}

Result<void> checkEncodable(const Image& image)
{
    // Must come first: it rules out negative sides, which the casts below would turn into huge
    // unsigned numbers. A 0x0 image with no bytes passes here and is refused by checkDecodable.
    if (!image.consistent())
        return Error { "image of " + std::to_string(image.width) + "x" + std::to_string(image.height)
            + " holds " + std::to_string(image.pixels.size()) + " bytes" };
    return checkDecodable(std::uint64_t(image.width), std::uint64_t(image.height));
}

Image fromStraight(int width, int height, std::span<const std::uint8_t> rgba)
{
    Image image { width, height, std::vector<std::uint8_t>(rgba.begin(), rgba.end()) };
    // The caller must supply exactly width * height * 4 bytes; this is checked only in builds with
    // assertions on.
    assert(image.consistent());
    Alpha::premultiplyPixels(image.pixels);
    return image;
}

// Works on a copy, leaving the image premultiplied. Rounding loses detail at low alpha: 200 at
// alpha 128 is stored as 100 and comes back as 199.
std::vector<std::uint8_t> toStraight(const Image& image)
{
    std::vector<std::uint8_t> rgba = image.pixels;
    Alpha::unpremultiplyPixels(rgba);
    return rgba;
}

Result<Image> decode(std::span<const std::uint8_t> bytes)
{
    if (PngCodec::hasSignature(bytes))
        return PngCodec::decode(bytes);
    if (JpegCodec::hasSignature(bytes))
        return JpegCodec::decode(bytes);
    return Error { "not a PNG or JPEG image" };
}

Result<Image> decodeFitted(std::span<const std::uint8_t> bytes, int side)
{
    if (PngCodec::hasSignature(bytes))
        return PngCodec::decodeFitted(bytes, side);
    if (JpegCodec::hasSignature(bytes))
        return JpegCodec::decodeFitted(bytes, side);
    return Error { "not a PNG or JPEG image" };
}

Result<Image> read(const std::filesystem::path& path)
{
    return readWith(path, [](std::span<const std::uint8_t> bytes) { return decode(bytes); });
}

Result<Image> readFitted(const std::filesystem::path& path, int side)
{
    return readWith(path, [side](std::span<const std::uint8_t> bytes) { return decodeFitted(bytes, side); });
}

Result<std::vector<std::uint8_t>> encodePng(const Image& image) { return PngCodec::encode(image); }

Result<std::vector<std::uint8_t>> encodeJpeg(const Image& image, int quality)
{
    return JpegCodec::encode(image, quality);
}

Result<void> writePng(const std::filesystem::path& path, const Image& image)
{
    return writeBytes(path, encodePng(image));
}

Result<void> writeJpeg(const std::filesystem::path& path, const Image& image, int quality)
{
    return writeBytes(path, encodeJpeg(image, quality));
}

}
