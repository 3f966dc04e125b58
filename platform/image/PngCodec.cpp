#include "platform/image/PngCodec.h"

#include "platform/image/Alpha.h"
#include "platform/image/BoxFit.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <new>

// libpng reports failures by longjmp to the setjmp of the function that called it. Each call
// into libpng is therefore made from a small function that holds nothing with a destructor; the
// C++ objects live in the callers, whose frames a longjmp never crosses.
namespace dioravel::PngCodec {

namespace {

constexpr std::uint8_t signature[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };

// Ancillary chunks whose data libpng would buffer whole: texts, suggested palettes, colour
// profiles, Exif and calibration data. Five bytes each: the name and its terminating zero.
constexpr png_byte skippedChunks[] = "tEXt\0zTXt\0iTXt\0sPLT\0iCCP\0eXIf\0pCAL\0sCAL\0hIST";

struct ErrorText {
    char text[200] = "";
};

struct ReadSource {
    ErrorText error;
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t offset = 0;
};

struct WriteTarget {
    ErrorText error;
    std::vector<std::uint8_t>* bytes = nullptr;
};

[[noreturn]] void onError(png_structp png, png_const_charp text)
{
    auto* error = static_cast<ErrorText*>(png_get_error_ptr(png));
    std::snprintf(error->text, sizeof error->text, "%s", text);
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) { }

void readBytes(png_structp png, png_bytep out, std::size_t count)
{
    auto* source = static_cast<ReadSource*>(png_get_io_ptr(png));
    if (count > source->size - source->offset)
        png_error(png, "truncated PNG data");
    std::memcpy(out, source->data + source->offset, count);
    source->offset += count;
}

void writeBytes(png_structp png, png_bytep data, std::size_t count)
{
    auto* target = static_cast<WriteTarget*>(png_get_io_ptr(png));
    bool failed = false;
    try {
        target->bytes->insert(target->bytes->end(), data, data + count);
    } catch (const std::bad_alloc&) {
        failed = true;
    }
    if (failed)
        png_error(png, "out of memory");
}

void flushNothing(png_structp) { }

enum class Direction { read,
    write };

// The libpng structures of one decode or encode, freed however it ends.
struct Handles {
    Direction direction;
    png_structp png;
    png_infop info;
    Handles(Direction direction, ErrorText& error)
        : direction(direction)
        , png(direction == Direction::read
                  ? png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, onError, onWarning)
                  : png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, onError, onWarning))
        , info(png ? png_create_info_struct(png) : nullptr)
    {
    }
    ~Handles()
    {
        if (direction == Direction::read)
            png_destroy_read_struct(&png, &info, nullptr);
        else
            png_destroy_write_struct(&png, &info);
    }
};

bool readHeader(png_structp png, png_infop info)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    return true;
}

// Every colour type and depth becomes 8-bit RGBA: palettes and low depths expanded, 16 bits
// scaled with rounding, grey spread to RGB, a missing alpha filled opaque. Called under the
// caller's setjmp.
void expandToRgba(png_structp png)
{
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
}

void checkRowBytes(png_structp png, png_infop info, std::size_t rowBytes)
{
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != rowBytes)
        png_error(png, "unexpected row layout");
}

// The whole picture, its interlaced passes merged by libpng.
bool readPixels(png_structp png, png_infop info, png_bytepp rows, std::size_t rowBytes)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    expandToRgba(png);
    png_set_interlace_handling(png);
    checkRowBytes(png, info, rowBytes);
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    return true;
}

// Row by row, each interlaced pass on its own: a pass's row holds only that pass's pixels.
bool startRows(png_structp png, png_infop info, std::size_t rowBytes)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    expandToRgba(png);
    checkRowBytes(png, info, rowBytes);
    return true;
}

bool readRow(png_structp png, png_bytep row)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_row(png, row, nullptr);
    return true;
}

bool finishRows(png_structp png)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_end(png, nullptr);
    return true;
}

bool writeImage(png_structp png, png_infop info, png_uint_32 width, png_uint_32 height, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    // Whole-screen snapshots are written every few seconds, so speed comes before size: the Up
    // filter (rows of upscaled pixel art repeat) with the fastest deflate takes about a quarter
    // of the time of libpng's defaults, for files about 1.6 times as large.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
        PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}

std::vector<png_bytep> rowPointers(std::uint8_t* pixels, int width, int height)
{
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[std::size_t(y)] = pixels + std::size_t(y) * std::size_t(width) * 4;
    return rows;
}

Error failure(const char* action, const ErrorText& error)
{
    return Error { std::string(action) + ": " + (error.text[0] ? error.text : "unknown libpng error") };
}

// A PNG being read: its bytes, libpng's structures, and its size once the header is read.
struct Reader {
    ReadSource source;
    Handles handles { Direction::read, source.error };
    png_uint_32 width = 0;
    png_uint_32 height = 0;

    // Reads the header and holds the size to our limits.
    Result<void> open(std::span<const std::uint8_t> bytes)
    {
        if (!hasSignature(bytes))
            return Error { "not a PNG image" };
        if (!handles.info)
            return Error { "cannot decode PNG: out of memory" };
        source.data = bytes.data();
        source.size = bytes.size();
        png_set_read_fn(handles.png, &source, readBytes);
        // Our own limits apply, with our own message.
        png_set_user_limits(handles.png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
        // Metadata is never used, and libpng allocates what its chunk claims (up to 2 GB) before
        // reading it: skip those chunks unread, and unknown ones too.
        png_set_keep_unknown_chunks(handles.png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
        png_set_keep_unknown_chunks(handles.png, PNG_HANDLE_CHUNK_NEVER, skippedChunks, int(sizeof skippedChunks / 5));
        if (!readHeader(handles.png, handles.info))
            return failure("cannot decode PNG", source.error);
        width = png_get_image_width(handles.png, handles.info);
        height = png_get_image_height(handles.png, handles.info);
        return ImageIO::checkDecodable(width, height);
    }
};

}

bool hasSignature(std::span<const std::uint8_t> bytes)
{
    return bytes.size() >= sizeof signature && std::memcmp(bytes.data(), signature, sizeof signature) == 0;
}

Result<Image> decode(std::span<const std::uint8_t> bytes)
{
    Reader reader;
    if (auto opened = reader.open(bytes); !opened)
        return opened.error();
    Image image = Image::blank(int(reader.width), int(reader.height));
    std::vector<png_bytep> rows = rowPointers(image.pixels.data(), image.width, image.height);
    if (!readPixels(reader.handles.png, reader.handles.info, rows.data(), std::size_t(reader.width) * 4))
        return failure("cannot decode PNG", reader.source.error);
    Alpha::premultiplyPixels(image.pixels);
    return image;
}

Result<Image> decodeFitted(std::span<const std::uint8_t> bytes, int side)
{
    Reader reader;
    if (auto opened = reader.open(bytes); !opened)
        return opened.error();
    png_structp png = reader.handles.png;
    BoxFit::Sides source { int(reader.width), int(reader.height) };
    BoxFit box(source, BoxFit::fitted(source, side));
    std::vector<std::uint8_t> row(std::size_t(reader.width) * 4);
    if (!startRows(png, reader.handles.info, row.size()))
        return failure("cannot decode PNG", reader.source.error);
    bool interlaced = png_get_interlace_type(png, reader.handles.info) == PNG_INTERLACE_ADAM7;
    for (int pass = 0; pass < (interlaced ? PNG_INTERLACE_ADAM7_PASSES : 1); ++pass) {
        int columns = interlaced ? int(PNG_PASS_COLS(reader.width, pass)) : source.width;
        int rows = interlaced ? int(PNG_PASS_ROWS(reader.height, pass)) : source.height;
        // libpng skips the passes that hold no pixel.
        if (columns == 0 || rows == 0)
            continue;
        for (int r = 0; r < rows; ++r) {
            if (!readRow(png, row.data()))
                return failure("cannot decode PNG", reader.source.error);
            Alpha::premultiplyPixels(std::span(row).first(std::size_t(columns) * 4));
            if (interlaced)
                box.add(int(PNG_ROW_FROM_PASS_ROW(r, pass)), row.data(), columns, int(PNG_PASS_START_COL(pass)),
                    1 << PNG_PASS_COL_SHIFT(pass));
            else
                box.add(r, row.data(), columns);
        }
    }
    if (!finishRows(png))
        return failure("cannot decode PNG", reader.source.error);
    return box.result();
}

Result<std::vector<std::uint8_t>> encode(const Image& image)
{
    if (auto valid = ImageIO::checkEncodable(image); !valid)
        return valid.error();
    std::vector<std::uint8_t> straight = ImageIO::toStraight(image);
    std::vector<png_bytep> rows = rowPointers(straight.data(), image.width, image.height);

    std::vector<std::uint8_t> bytes;
    WriteTarget target;
    target.bytes = &bytes;
    Handles handles(Direction::write, target.error);
    if (!handles.info)
        return Error { "cannot encode PNG: out of memory" };
    png_set_write_fn(handles.png, &target, writeBytes, flushNothing);
    if (!writeImage(handles.png, handles.info, png_uint_32(image.width), png_uint_32(image.height), rows.data()))
        return failure("cannot encode PNG", target.error);
    return bytes;
}

}
