/*
 * Decodes the first frame of a GIF held in memory through giflib. decode opens the bytes with
 * readGifBytes as the input callback and then walks the records in file order: extensions may set
 * the transparent colour, and the first image record is painted by paintFrame onto a blank screen,
 * which is returned. The transparent colour therefore has to come before the frame it applies to.
 */
#include "platform/image/GifReader.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace dioravel::GifReader {

namespace {

// The read position giflib passes back through UserData. It must outlive the open GIF, so decode
// declares it before the handle.
struct GifSource {
    std::span<const std::uint8_t> bytes;
    std::size_t offset = 0;
};

int readGifBytes(GifFileType* gif, GifByteType* out, int count)
{
    auto* source = static_cast<GifSource*>(gif->UserData);
    // Hands over no more than is left, and a count below the one asked for tells giflib that the
    // data has ended. offset never passes the size, so the subtraction cannot wrap.
    std::size_t taken = std::min(std::size_t(std::max(count, 0)), source->bytes.size() - source->offset);
    std::memcpy(out, source->bytes.data() + source->offset, taken);
    source->offset += taken;
    return int(taken);
}

// Closes the GIF on every return from decode; gif is null when opening failed.
struct GifHandle {
    GifFileType* gif;
    ~GifHandle()
    {
        if (gif)
            DGifCloseFile(gif, nullptr);
    }
};

Error gifError(int code)
{
    // giflib has no text for codes it does not know and returns null for them.
    const char* text = GifErrorString(code);
    return Error { std::string("GIF: ") + (text ? text : "unreadable data") };
}

// The rows of an interlaced frame arrive in four passes.
std::vector<int> rowOrder(int height, bool interlaced)
{
    std::vector<int> rows;
    rows.reserve(std::size_t(height));
    if (!interlaced) {
        for (int y = 0; y < height; ++y)
            rows.push_back(y);
        return rows;
    }
    // A height of 10 gives rows 0 8, then 4, then 2 6, then 1 3 5 7 9: each row once.
    constexpr int starts[] = { 0, 4, 2, 1 };
    constexpr int steps[] = { 8, 8, 4, 2 };
    for (int pass = 0; pass < 4; ++pass) {
        for (int y = starts[pass]; y < height; y += steps[pass])
            rows.push_back(y);
    }
    return rows;
}

// Reads the frame's rows and paints those within the screen.
Result<void> paintFrame(GifFileType* gif, int transparent, Image& screen)
{
    const GifImageDesc& frame = gif->Image;
    // The frame has a size of its own, which the check on the screen does not cover, and the line
    // buffer is made from it.
    Result<void> size = ImageIO::checkDecodable(std::uint64_t(std::max(frame.Width, 0)),
        std::uint64_t(std::max(frame.Height, 0)));
    if (!size)
        return size;
    // A frame's own colour table takes the place of the screen's.
    const ColorMapObject* colours = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    if (!colours || !colours->Colors)
        return Error { "GIF frame has no colour table" };
    std::vector<GifPixelType> line(std::size_t(frame.Width));
    for (int row : rowOrder(frame.Height, frame.Interlace)) {
        // Rows outside the screen are decoded as well, because the frame is one compressed stream
        // and the later rows come after them.
        if (DGifGetLine(gif, line.data(), frame.Width) != GIF_OK)
            return gifError(gif->Error);
        int y = frame.Top + row;
        if (y < 0 || y >= screen.height)
            continue;
        for (int column = 0; column < frame.Width; ++column) {
            int x = frame.Left + column;
            int index = line[std::size_t(column)];
            // A skipped pixel keeps what the screen held. An index beyond the colour table has no
            // colour to paint, and with no transparent colour set the comparison matches no index.
            if (x < 0 || x >= screen.width || index == transparent || index >= colours->ColorCount)
                continue;
            const GifColorType& colour = colours->Colors[index];
            std::uint8_t* pixel = screen.pixel(x, y);
            pixel[0] = colour.Red;
            pixel[1] = colour.Green;
            pixel[2] = colour.Blue;
            pixel[3] = 255;
        }
    }
    return {};
}

// Skips an extension, keeping the transparent colour of a graphic control block.
Result<void> readExtension(GifFileType* gif, int& transparent)
{
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) != GIF_OK)
        return gifError(gif->Error);
    // block[0] is the length of the data behind it, and a graphic control block needs four bytes.
    if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
        GraphicsControlBlock control;
        if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
            transparent = control.TransparentColor;
    }
    // giflib gives a null block at the end of the extension. Stopping sooner would leave the next
    // record read in the middle of this one.
    while (block) {
        if (DGifGetExtensionNext(gif, &block) != GIF_OK)
            return gifError(gif->Error);
    }
    return {};
}

}

bool hasSignature(std::span<const std::uint8_t> bytes)
{
    return bytes.size() >= 6
        && (std::memcmp(bytes.data(), "GIF87a", 6) == 0 || std::memcmp(bytes.data(), "GIF89a", 6) == 0);
}

Result<Image> decode(std::span<const std::uint8_t> bytes)
{
    if (!hasSignature(bytes))
        return Error { "not a GIF image" };
    GifSource source { bytes };
    int openError = 0;
    GifHandle handle { DGifOpen(&source, readGifBytes, &openError) };
    if (!handle.gif)
        return gifError(openError);
    GifFileType* gif = handle.gif;
    // Checked before the screen is allocated from these sizes.
    Result<void> size = ImageIO::checkDecodable(std::uint64_t(std::max(gif->SWidth, 0)),
        std::uint64_t(std::max(gif->SHeight, 0)));
    if (!size)
        return size.error();
    Image screen = Image::blank(gif->SWidth, gif->SHeight);
    int transparent = NO_TRANSPARENT_COLOR;
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &record) != GIF_OK)
            return gifError(gif->Error);
        if (record == TERMINATE_RECORD_TYPE)
            return Error { "GIF holds no frame" };
        if (record == EXTENSION_RECORD_TYPE) {
            Result<void> read = readExtension(gif, transparent);
            if (!read)
                return read.error();
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE)
            return Error { "GIF: unexpected record" };
        if (DGifGetImageDesc(gif) != GIF_OK)
            return gifError(gif->Error);
        Result<void> painted = paintFrame(gif, transparent, screen);
        if (!painted)
            return painted.error();
        // Each pixel is either blank or opaque, so straight and premultiplied values agree and no
        // conversion is needed. What follows the first frame is never read, so damage there does
        // not matter.
        return screen;
    }
}

}
