/*
 * Decodes the primary picture of a HEIF file through libheif into a premultiplied Image. After the
 * signature test the item check runs first, since it has to refuse a file before libheif can abort
 * on it. The size is checked on the handle before decoding and on the decoded picture after, and
 * then the rows are copied into a buffer without padding.
 */
#include "platform/image/HeifReader.h"

#include "platform/image/HeifItems.h"

#include <libheif/heif.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace dioravel::HeifReader {

namespace {

// Owns the libheif objects of one decode and releases them on every return, in the reverse order
// of their making.
struct HeifHandles {
    heif_context* context = heif_context_alloc();
    heif_image_handle* primary = nullptr;
    heif_image* image = nullptr;
    ~HeifHandles()
    {
        heif_image_release(image);
        heif_image_handle_release(primary);
        heif_context_free(context);
    }
};

Error heifError(const heif_error& error)
{
    return Error { std::string("HEIF: ") + (error.message ? error.message : "unreadable data") };
}

// Negative sizes become 0, as the cast to unsigned would make them huge.
Result<void> checkHeifSize(int width, int height)
{
    return ImageIO::checkDecodable(std::uint64_t(std::max(width, 0)), std::uint64_t(std::max(height, 0)));
}

}

bool hasSignature(std::span<const std::uint8_t> bytes)
{
    // The type box starts with a four-byte size, "ftyp" and the main brand, so 12 bytes are the
    // least that can tell. A brand that libheif knows but cannot decode is refused too.
    return bytes.size() >= 12 && std::memcmp(bytes.data() + 4, "ftyp", 4) == 0
        && heif_check_filetype(bytes.data(), int(std::min<std::size_t>(bytes.size(), 64))) == heif_filetype_yes_supported;
}

Result<Image> decode(std::span<const std::uint8_t> bytes)
{
    if (!hasSignature(bytes))
        return Error { "not a HEIF image" };
    if (Result<void> items = HeifItems::checkDerivedPictures(bytes); !items)
        return items.error();
    HeifHandles handles;
    if (!handles.context)
        return Error { "HEIF: out of memory" };
    // libheif refuses larger pictures itself, before it decodes one.
    heif_context_set_maximum_image_size_limit(handles.context, ImageIO::maxSide);
    // The context goes on reading from the caller's bytes, so they must stay in place until
    // handles is gone.
    heif_error read = heif_context_read_from_memory_without_copy(handles.context, bytes.data(), bytes.size(), nullptr);
    if (read.code != heif_error_Ok)
        return heifError(read);
    heif_error primary = heif_context_get_primary_image_handle(handles.context, &handles.primary);
    if (primary.code != heif_error_Ok)
        return heifError(primary);
    Result<void> size = checkHeifSize(heif_image_handle_get_width(handles.primary), heif_image_handle_get_height(handles.primary));
    if (!size)
        return size.error();
    heif_error decoded = heif_decode_image(handles.primary, &handles.image, heif_colorspace_RGB,
        heif_chroma_interleaved_RGBA, nullptr);
    if (decoded.code != heif_error_Ok)
        return heifError(decoded);
    int width = heif_image_get_width(handles.image, heif_channel_interleaved);
    int height = heif_image_get_height(handles.image, heif_channel_interleaved);
    // The buffer is sized from the decoded picture, whose sides need not be those the handle gave.
    if (Result<void> turned = checkHeifSize(width, height); !turned)
        return turned.error();
    int stride = 0;
    const std::uint8_t* plane = heif_image_get_plane_readonly(handles.image, heif_channel_interleaved, &stride);
    // A stride below four bytes a pixel would let the copy run past a row's end. A greater one
    // means padding, which copying row by row leaves out.
    if (!plane || stride < width * 4)
        return Error { "HEIF: no picture data" };
    std::vector<std::uint8_t> rgba(std::size_t(width) * std::size_t(height) * 4);
    for (int y = 0; y < height; ++y)
        std::memcpy(rgba.data() + std::size_t(y) * std::size_t(width) * 4, plane + std::size_t(y) * std::size_t(stride), std::size_t(width) * 4);
    // These samples are already in the form Image holds; converting them would apply the alpha
    // twice.
    if (heif_image_handle_is_premultiplied_alpha(handles.primary))
        return Image { width, height, std::move(rgba) };
    return ImageIO::fromStraight(width, height, rgba);
}

}
