#include "platform/image/JpegCodec.h"

#include "platform/image/BoxFit.h"

#include <csetjmp>
#include <cstdio>
#include <new>

#include <jerror.h>
#include <jpeglib.h>

// libjpeg reports failures through the error manager, which leaves by longjmp to the setjmp of
// the function that called it. Each call into libjpeg is therefore made from a small function
// that holds nothing with a destructor; the C++ objects live in its callers.
namespace dioravel::JpegCodec {

namespace {

// Progressive files can hold any number of scans; each costs a pass over the coefficients.
constexpr int maxScans = 500;

struct ErrorManager {
    jpeg_error_mgr base; // first, so that cinfo->err leads back here
    std::jmp_buf jump;
    char text[JMSG_LENGTH_MAX] = "";
};

ErrorManager& managerOf(j_common_ptr cinfo) { return *reinterpret_cast<ErrorManager*>(cinfo->err); }

[[noreturn]] void onErrorExit(j_common_ptr cinfo)
{
    ErrorManager& manager = managerOf(cinfo);
    cinfo->err->format_message(cinfo, manager.text);
    std::longjmp(manager.jump, 1);
}

// Warnings are quiet, except running out of data or meeting corrupt entropy-coded data: libjpeg
// would pad the rest with grey, decoding every row of whatever size the header claims (a few
// dozen bytes could keep it busy for seconds).
void onMessage(j_common_ptr cinfo, int level)
{
    if (level >= 0)
        return;
    switch (cinfo->err->msg_code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_MUST_RESYNC:
        cinfo->err->error_exit(cinfo);
    default:
        return;
    }
}

void onProgress(j_common_ptr cinfo)
{
    auto decompress = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (decompress->input_scan_number > maxScans) {
        ErrorManager& manager = managerOf(cinfo);
        std::snprintf(manager.text, sizeof manager.text, "more than %d scans", maxScans);
        std::longjmp(manager.jump, 1);
    }
}

void installErrorManager(ErrorManager& manager)
{
    jpeg_std_error(&manager.base);
    manager.base.error_exit = onErrorExit;
    manager.base.emit_message = onMessage;
}

struct Decompressor {
    jpeg_decompress_struct info {};
    ErrorManager error;
    jpeg_progress_mgr progress {};
    Decompressor()
    {
        installErrorManager(error);
        info.err = &error.base;
        progress.progress_monitor = onProgress;
    }
    ~Decompressor() { jpeg_destroy_decompress(&info); }
};

// Grows a vector as libjpeg fills it.
struct VectorDestination {
    jpeg_destination_mgr base; // first, so that cinfo->dest leads back here
    std::vector<std::uint8_t>* bytes = nullptr;
};

void growDestination(j_compress_ptr cinfo, std::size_t size)
{
    auto* destination = reinterpret_cast<VectorDestination*>(cinfo->dest);
    std::size_t used = destination->bytes->size();
    bool failed = false;
    try {
        destination->bytes->resize(size);
    } catch (const std::bad_alloc&) {
        failed = true;
    }
    if (failed)
        ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
    destination->base.next_output_byte = destination->bytes->data() + used;
    destination->base.free_in_buffer = size - used;
}

void initDestination(j_compress_ptr cinfo) { growDestination(cinfo, 64 * 1024); }

// Called when the whole buffer is full.
boolean emptyDestination(j_compress_ptr cinfo)
{
    auto* destination = reinterpret_cast<VectorDestination*>(cinfo->dest);
    growDestination(cinfo, destination->bytes->size() * 2);
    return TRUE;
}

void termDestination(j_compress_ptr cinfo)
{
    auto* destination = reinterpret_cast<VectorDestination*>(cinfo->dest);
    destination->bytes->resize(destination->bytes->size() - destination->base.free_in_buffer);
}

struct Compressor {
    jpeg_compress_struct info {};
    ErrorManager error;
    VectorDestination destination;
    explicit Compressor(std::vector<std::uint8_t>& bytes)
    {
        installErrorManager(error);
        info.err = &error.base;
        destination.base.init_destination = initDestination;
        destination.base.empty_output_buffer = emptyDestination;
        destination.base.term_destination = termDestination;
        destination.bytes = &bytes;
    }
    ~Compressor() { jpeg_destroy_compress(&info); }
};

bool readHeader(Decompressor& decompressor, const std::uint8_t* data, std::size_t size)
{
    if (setjmp(decompressor.error.jump))
        return false;
    jpeg_create_decompress(&decompressor.info);
    decompressor.info.progress = &decompressor.progress;
    jpeg_mem_src(&decompressor.info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&decompressor.info, TRUE);
    return true;
}

// Checks the tables and scans the header names before any pixel memory is taken. The picture
// comes out at eighths / 8 of its size, rounded up (libjpeg reduces while it decodes).
bool startPixels(Decompressor& decompressor, unsigned eighths = 8)
{
    if (setjmp(decompressor.error.jump))
        return false;
    j_decompress_ptr info = &decompressor.info;
    info->out_color_space = JCS_EXT_RGBA;
    info->scale_num = eighths;
    info->scale_denom = 8;
    jpeg_start_decompress(info);
    if (info->output_components != 4)
        ERREXIT(info, JERR_CONVERSION_NOTIMPL);
    return true;
}

bool readPixels(Decompressor& decompressor, std::uint8_t* pixels)
{
    if (setjmp(decompressor.error.jump))
        return false;
    j_decompress_ptr info = &decompressor.info;
    std::size_t stride = std::size_t(info->output_width) * 4;
    while (info->output_scanline < info->output_height) {
        JSAMPROW row = pixels + std::size_t(info->output_scanline) * stride;
        jpeg_read_scanlines(info, &row, 1);
    }
    jpeg_finish_decompress(info);
    return true;
}

bool readRow(Decompressor& decompressor, std::uint8_t* pixels)
{
    if (setjmp(decompressor.error.jump))
        return false;
    JSAMPROW row = pixels;
    jpeg_read_scanlines(&decompressor.info, &row, 1);
    return true;
}

bool finishPixels(Decompressor& decompressor)
{
    if (setjmp(decompressor.error.jump))
        return false;
    jpeg_finish_decompress(&decompressor.info);
    return true;
}

bool writeImage(Compressor& compressor, const Image& image, int quality)
{
    if (setjmp(compressor.error.jump))
        return false;
    j_compress_ptr info = &compressor.info;
    jpeg_create_compress(info);
    info->dest = &compressor.destination.base;
    info->image_width = JDIMENSION(image.width);
    info->image_height = JDIMENSION(image.height);
    // Premultiplied colour is the colour over black, which is what a format without alpha shows.
    info->input_components = 4;
    info->in_color_space = JCS_EXT_RGBX;
    jpeg_set_defaults(info);
    jpeg_set_quality(info, quality, TRUE);
    jpeg_start_compress(info, TRUE);
    std::size_t stride = std::size_t(image.width) * 4;
    while (info->next_scanline < info->image_height) {
        JSAMPROW row = const_cast<std::uint8_t*>(image.pixels.data() + std::size_t(info->next_scanline) * stride);
        jpeg_write_scanlines(info, &row, 1);
    }
    jpeg_finish_compress(info);
    return true;
}

Error failure(const char* action, const ErrorManager& error)
{
    return Error { std::string(action) + ": " + (error.text[0] ? error.text : "unknown libjpeg error") };
}

// Reads the header and holds the picture to our limits.
Result<void> open(Decompressor& decompressor, std::span<const std::uint8_t> bytes)
{
    if (!hasSignature(bytes))
        return Error { "not a JPEG image" };
    if (!readHeader(decompressor, bytes.data(), bytes.size()))
        return failure("cannot decode JPEG", decompressor.error);
    const jpeg_decompress_struct& info = decompressor.info;
    if (auto size = ImageIO::checkDecodable(info.image_width, info.image_height); !size)
        return size.error();
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK)
        return Error { "cannot decode JPEG: CMYK images are not supported" };
    return {};
}

// The smallest eighth of the picture's size that still covers the target each way.
unsigned eighthsCovering(BoxFit::Sides source, BoxFit::Sides target)
{
    auto covers = [](std::int64_t whole, unsigned eighths, int wanted) { return (whole * eighths + 7) / 8 >= wanted; };
    unsigned eighths = 1;
    while (eighths < 8 && !(covers(source.width, eighths, target.width) && covers(source.height, eighths, target.height)))
        ++eighths;
    return eighths;
}

}

bool hasSignature(std::span<const std::uint8_t> bytes)
{
    return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

Result<Image> decode(std::span<const std::uint8_t> bytes)
{
    Decompressor decompressor;
    if (auto opened = open(decompressor, bytes); !opened)
        return opened.error();
    if (!startPixels(decompressor))
        return failure("cannot decode JPEG", decompressor.error);
    const jpeg_decompress_struct& info = decompressor.info;
    Image image = Image::blank(int(info.output_width), int(info.output_height));
    if (!readPixels(decompressor, image.pixels.data()))
        return failure("cannot decode JPEG", decompressor.error);
    return image;
}

Result<Image> decodeFitted(std::span<const std::uint8_t> bytes, int side)
{
    Decompressor decompressor;
    if (auto opened = open(decompressor, bytes); !opened)
        return opened.error();
    const jpeg_decompress_struct& info = decompressor.info;
    // A progressive picture's coefficients are all held until its last scan, whatever the size
    // it is decoded at.
    if (info.progressive_mode && std::int64_t(info.image_width) * info.image_height > ImageIO::maxHeldPixels)
        return Error { "cannot decode JPEG at a reduced size: a progressive picture of "
            + std::to_string(info.image_width) + "x" + std::to_string(info.image_height) + " pixels would be held whole" };
    BoxFit::Sides source { int(info.image_width), int(info.image_height) };
    BoxFit::Sides target = BoxFit::fitted(source, side);
    if (!startPixels(decompressor, eighthsCovering(source, target)))
        return failure("cannot decode JPEG", decompressor.error);
    BoxFit box({ int(info.output_width), int(info.output_height) }, target);
    std::vector<std::uint8_t> row(std::size_t(info.output_width) * 4);
    while (info.output_scanline < info.output_height) {
        int y = int(info.output_scanline);
        if (!readRow(decompressor, row.data()))
            return failure("cannot decode JPEG", decompressor.error);
        box.add(y, row.data(), int(info.output_width));
    }
    if (!finishPixels(decompressor))
        return failure("cannot decode JPEG", decompressor.error);
    return box.result();
}

Result<std::vector<std::uint8_t>> encode(const Image& image, int quality)
{
    if (quality < 1 || quality > 100)
        return Error { "cannot encode JPEG: quality " + std::to_string(quality) + " is outside 1...100" };
    if (auto valid = ImageIO::checkEncodable(image); !valid)
        return valid.error();
    std::vector<std::uint8_t> bytes;
    Compressor compressor(bytes);
    if (!writeImage(compressor, image, quality))
        return failure("cannot encode JPEG", compressor.error);
    return bytes;
}

}
