#pragma once

#include <png.h>
#include <zlib.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// PNG files written sample by sample with libpng, in any colour type, depth and interlacing, and
// hand-made chunks for files that libpng would refuse to write.
namespace dioravel::PngFixture {

struct Layout {
    int width;
    int height;
    int colorType;
    int bitDepth;
    bool interlaced;
};

// A libpng writer whose bytes go to the end of `bytes`.
inline png_structp writerInto(std::vector<std::uint8_t>& bytes, png_infop& info)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    info = png_create_info_struct(png);
    png_set_write_fn(
        png, &bytes,
        [](png_structp p, png_bytep data, std::size_t size) {
            auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(p));
            out->insert(out->end(), data, data + size);
        },
        nullptr);
    return png;
}

// samples: per pixel, the channels of the colour type (palette index for palette images), each
// below 2^bitDepth. palette: RGB triples; alphas: the tRNS entries (palette) or the key colour.
inline std::vector<std::uint8_t> write(const Layout& layout, const std::vector<unsigned>& samples,
    const std::vector<png_color>& palette = {}, const std::vector<std::uint8_t>& paletteAlphas = {},
    const png_color_16* key = nullptr)
{
    std::vector<std::uint8_t> bytes;
    png_infop info = nullptr;
    png_structp png = writerInto(bytes, info);
    png_set_IHDR(png, info, png_uint_32(layout.width), png_uint_32(layout.height), layout.bitDepth,
        layout.colorType, layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
        PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!palette.empty())
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
    if (!paletteAlphas.empty())
        png_set_tRNS(png, info, paletteAlphas.data(), int(paletteAlphas.size()), nullptr);
    if (key)
        png_set_tRNS(png, info, nullptr, 0, key);
    png_write_info(png, info);

    int channels = png_get_channels(png, info);
    std::size_t rowBytes = png_get_rowbytes(png, info);
    std::vector<std::vector<std::uint8_t>> rows(std::size_t(layout.height), std::vector<std::uint8_t>(rowBytes, 0));
    std::vector<png_bytep> rowPointers;
    for (int y = 0; y < layout.height; ++y) {
        std::vector<std::uint8_t>& row = rows[std::size_t(y)];
        for (int x = 0; x < layout.width; ++x) {
            for (int c = 0; c < channels; ++c) {
                unsigned value = samples[(std::size_t(y) * layout.width + x) * channels + c];
                std::size_t bit = std::size_t(x * channels + c) * layout.bitDepth;
                if (layout.bitDepth == 16) {
                    row[bit / 8] = std::uint8_t(value >> 8);
                    row[bit / 8 + 1] = std::uint8_t(value);
                } else {
                    // Samples below 8 bits are packed from the most significant bit.
                    row[bit / 8] |= std::uint8_t(value << (8 - layout.bitDepth - bit % 8));
                }
            }
        }
        rowPointers.push_back(row.data());
    }
    png_write_image(png, rowPointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

// An 8-bit RGBA picture of one straight colour, written a row at a time so that a large one is
// never held; it compresses about a thousandfold.
inline std::vector<std::uint8_t> solid(int width, int height, std::array<std::uint8_t, 4> rgba)
{
    std::vector<std::uint8_t> bytes;
    png_infop info = nullptr;
    png_structp png = writerInto(bytes, info);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
        PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<std::uint8_t> row;
    for (int x = 0; x < width; ++x)
        row.insert(row.end(), rgba.begin(), rgba.end());
    for (int y = 0; y < height; ++y)
        png_write_row(png, row.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

inline void appendChunk(std::vector<std::uint8_t>& file, const char* type, const std::vector<std::uint8_t>& data)
{
    auto put32 = [&](std::uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8)
            file.push_back(std::uint8_t(value >> shift));
    };
    put32(std::uint32_t(data.size()));
    std::size_t typeStart = file.size();
    file.insert(file.end(), type, type + 4);
    file.insert(file.end(), data.begin(), data.end());
    put32(std::uint32_t(crc32(0, file.data() + typeStart, uInt(file.size() - typeStart))));
}

// A valid header announcing width x height RGBA pixels, followed by a token of pixel data.
inline std::vector<std::uint8_t> headerOnly(std::uint32_t width, std::uint32_t height)
{
    std::vector<std::uint8_t> file { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    std::vector<std::uint8_t> header;
    for (std::uint32_t value : { width, height })
        for (int shift = 24; shift >= 0; shift -= 8)
            header.push_back(std::uint8_t(value >> shift));
    header.insert(header.end(), { 8, PNG_COLOR_TYPE_RGB_ALPHA, 0, 0, 0 });
    appendChunk(file, "IHDR", header);
    appendChunk(file, "IDAT", { 0x78, 0x9c, 0x03, 0x00 });
    appendChunk(file, "IEND", {});
    return file;
}

}
