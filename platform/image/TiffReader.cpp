/*
 * Decodes a TIFF held in memory by giving libtiff a set of file callbacks that work on a byte
 * span. decode checks the signature, opens the file through those callbacks, checks the size
 * before allocating for it, and has libtiff render into packed words that are then split into
 * bytes. One TiffSource on decode's stack carries both the read position and the last libtiff
 * error, which tiffError turns into the returned message.
 */
#include "platform/image/TiffReader.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace dioravel::TiffReader {

namespace {

// libtiff's own allocations are bounded too: a picture at the decoding limit, and a little more.
constexpr tmsize_t largestTiffAllocation = tmsize_t(ImageIO::maxPixels) * 4 + (tmsize_t(1) << 20);

// Passed to libtiff as the client handle and as the error handler's data, so it must outlive the
// TIFF handle. The bytes are borrowed from decode's caller.
struct TiffSource {
    std::span<const std::uint8_t> bytes;
    std::uint64_t offset = 0;
    char error[200] = "";
};

// Gives a short count at the end: with 100 bytes and the offset at 90, a request for 16 copies 10,
// and the next one gets 0. The offset test also keeps the subtraction below from wrapping after a
// seek past the end.
tmsize_t readTiff(thandle_t handle, void* out, tmsize_t count)
{
    auto* source = static_cast<TiffSource*>(handle);
    if (count <= 0 || source->offset >= source->bytes.size())
        return 0;
    std::size_t taken = std::min(std::size_t(count), std::size_t(source->bytes.size() - source->offset));
    std::memcpy(out, source->bytes.data() + source->offset, taken);
    source->offset += taken;
    return tmsize_t(taken);
}

tmsize_t writeNothing(thandle_t, void*, tmsize_t) { return 0; }

toff_t seekTiff(thandle_t handle, toff_t offset, int whence)
{
    auto* source = static_cast<TiffSource*>(handle);
    std::uint64_t base = whence == SEEK_CUR ? source->offset : whence == SEEK_END ? source->bytes.size()
                                                                                  : 0;
    // Seeking past the end is allowed; reads there give nothing.
    if (offset > UINT64_MAX - base)
        return toff_t(-1);
    source->offset = base + offset;
    return source->offset;
}

// Nothing to close: the span belongs to the caller.
int closeNothing(thandle_t) { return 0; }

toff_t tiffSize(thandle_t handle) { return static_cast<TiffSource*>(handle)->bytes.size(); }

// Returning 0 tells libtiff that no mapping is available, so it falls back on readTiff.
int mapNothing(thandle_t, void**, toff_t*) { return 0; }

void unmapNothing(thandle_t, void*, toff_t) { }

// A later error overwrites an earlier one, and vsnprintf cuts long texts to the buffer. The
// nonzero return keeps libtiff from passing the error on to its global handler.
int keepTiffError(TIFF*, void* data, const char*, const char* format, va_list arguments)
{
    auto* source = static_cast<TiffSource*>(data);
    std::vsnprintf(source->error, sizeof source->error, format, arguments);
    return 1;
}

int ignoreTiffWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// Frees both handles on every return path of decode. It is declared after the TiffSource there, so
// it is destroyed first, while the callbacks TIFFClose may use still have a live source.
struct TiffHandles {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFF* tiff = nullptr;
    ~TiffHandles()
    {
        if (tiff)
            TIFFClose(tiff);
        TIFFOpenOptionsFree(options);
    }
};

// An empty error buffer means libtiff reported nothing, and the fallback is used.
Error tiffError(const TiffSource& source, const char* fallback)
{
    return Error { std::string("TIFF: ") + (source.error[0] ? source.error : fallback) };
}

}

// Little-endian and big-endian marks, first for classic TIFF (*), then for BigTIFF (+). The length
// is given to memcmp because the marks contain zero bytes.
bool hasSignature(std::span<const std::uint8_t> bytes)
{
    return bytes.size() >= 4
        && (std::memcmp(bytes.data(), "II*\0", 4) == 0 || std::memcmp(bytes.data(), "MM\0*", 4) == 0
            || std::memcmp(bytes.data(), "II+\0", 4) == 0 || std::memcmp(bytes.data(), "MM\0+", 4) == 0);
}

Result<Image> decode(std::span<const std::uint8_t> bytes)
{
    if (!hasSignature(bytes))
        return Error { "not a TIFF image" };
    TiffSource source { bytes };
    TiffHandles handles;
    if (!handles.options)
        return Error { "TIFF: out of memory" };
    TIFFOpenOptionsSetMaxSingleMemAlloc(handles.options, largestTiffAllocation);
    TIFFOpenOptionsSetErrorHandlerExtR(handles.options, keepTiffError, &source);
    TIFFOpenOptionsSetWarningHandlerExtR(handles.options, ignoreTiffWarning, nullptr);
    // "m": the bytes are read through the functions above, never mapped.
    handles.tiff = TIFFClientOpenExt("picture", "rm", &source, readTiff, writeNothing, seekTiff, closeNothing,
        tiffSize, mapNothing, unmapNothing, handles.options);
    if (!handles.tiff)
        return tiffError(source, "unreadable header");
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    if (!TIFFGetField(handles.tiff, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(handles.tiff, TIFFTAG_IMAGELENGTH, &height))
        return tiffError(source, "no picture size");
    // Both numbers come from the file, so they are checked before they size the raster and are
    // narrowed to int.
    Result<void> size = ImageIO::checkDecodable(width, height);
    if (!size)
        return size.error();
    char refusal[1024] = "";
    if (!TIFFRGBAImageOK(handles.tiff, refusal))
        return Error { std::string("TIFF: ") + refusal };
    // One packed word a pixel, red in the lowest byte; alpha comes premultiplied.
    std::vector<std::uint32_t> raster(std::size_t(width) * height);
    // The final 1 makes libtiff stop at the first error, so damaged data fails the decode and no
    // partly filled picture is returned.
    if (!TIFFReadRGBAImageOriented(handles.tiff, width, height, raster.data(), ORIENTATION_TOPLEFT, 1))
        return tiffError(source, "unreadable picture data");
    Image image = Image::blank(int(width), int(height));
    // Word i fills bytes i * 4 to i * 4 + 3, so word 5 goes to bytes 20 to 23. The TIFFGet macros
    // shift the value, which gives the same order on any host.
    for (std::size_t i = 0; i < raster.size(); ++i) {
        std::uint8_t* pixel = image.pixels.data() + i * 4;
        pixel[0] = std::uint8_t(TIFFGetR(raster[i]));
        pixel[1] = std::uint8_t(TIFFGetG(raster[i]));
        pixel[2] = std::uint8_t(TIFFGetB(raster[i]));
        pixel[3] = std::uint8_t(TIFFGetA(raster[i]));
    }
    return image;
}

}
