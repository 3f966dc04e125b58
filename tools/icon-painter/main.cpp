// Development tool: draws the program's icon, the fox's head from the shipped avatar sheet on a round
// tile of meadow green, at the usual hicolor sizes:
//   icon-painter <avatar sheet.png> <folder>
// writes <folder>/<n>x<n>/apps/dioravel.png for n = 16, 32, 48, 64, 128 and 256. The repository's
// packaging/icons/hicolor is its output from avatars/fox-01/sheet.png; run it again after changing
// the fox. The icon is a 16 x 16 grid of the fox's drawing pixels, each grown to a whole square of
// icon pixels, so every size shows the drawing exactly.

#include "platform/base/CommandLine.h"
#include "platform/image/Image.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

using namespace dioravel;

namespace {

constexpr int grid = 16;
// The sheet draws every pixel of the fox's 40 x 32 grid as 2 x 2; its first cell is the first idle
// frame, facing east, the head in the grid's columns 22 to 37 and rows 6 to 21.
constexpr int sheetZoom = 2;
constexpr int headLeft = 22;
constexpr int headTop = 6;

struct Straight {
    std::uint8_t r, g, b, a;
};
constexpr Straight meadow { 112, 168, 84, 255 };
constexpr Straight meadowRim { 58, 102, 52, 255 };

void put(Image& image, int x, int y, Straight colour)
{
    std::uint8_t* p = image.pixel(x, y);
    p[0] = std::uint8_t(colour.r * colour.a / 255);
    p[1] = std::uint8_t(colour.g * colour.a / 255);
    p[2] = std::uint8_t(colour.b * colour.a / 255);
    p[3] = colour.a;
}

constexpr double tileRadius = 7.6;
constexpr double rimWidth = 1;

double fromCentre(int x, int y)
{
    const double centre = (grid - 1) / 2.0;
    return std::hypot(x - centre, y - centre);
}

// The tile: a disc of the grid's full width with a one-cell rim.
Image tile()
{
    Image image = Image::blank(grid, grid);
    for (int y = 0; y < grid; ++y) {
        for (int x = 0; x < grid; ++x) {
            if (double distance = fromCentre(x, y); distance <= tileRadius)
                put(image, x, y, distance > tileRadius - rimWidth ? meadowRim : meadow);
        }
    }
    return image;
}

// The head over the tile, cut to the disc's inside like a portrait in a round frame; both
// premultiplied, so "over" is src + dst * (1 - src alpha).
Image head(const Image& sheet)
{
    Image image = tile();
    for (int y = 0; y < grid; ++y) {
        for (int x = 0; x < grid; ++x) {
            if (fromCentre(x, y) > tileRadius - rimWidth)
                continue;
            const std::uint8_t* src = sheet.pixel((headLeft + x) * sheetZoom, (headTop + y) * sheetZoom);
            std::uint8_t* dst = image.pixel(x, y);
            for (int c = 0; c < 4; ++c)
                dst[c] = std::uint8_t(src[c] + dst[c] * (255 - src[3]) / 255);
        }
    }
    return image;
}

Image grown(const Image& small, int factor)
{
    Image image = Image::blank(small.width * factor, small.height * factor);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            std::copy_n(small.pixel(x / factor, y / factor), 4, image.pixel(x, y));
    return image;
}

}

static const dioravel::CommandLine commandLine("icon-painter", "<avatar sheet.png> <folder>");

int main(int argc, char** argv)
{
    if (auto status = commandLine.answer(argc, argv))
        return *status;
    if (argc != 3) {
        commandLine.printUsage();
        return 2;
    }
    Result<Image> sheet = ImageIO::read(argv[1]);
    if (!sheet) {
        std::fprintf(stderr, "icon-painter: %s\n", sheet.error().message.c_str());
        return 1;
    }
    if (sheet->width < (headLeft + grid) * sheetZoom || sheet->height < (headTop + grid) * sheetZoom) {
        std::fprintf(stderr, "icon-painter: %s is too small for an avatar sheet\n", argv[1]);
        return 1;
    }
    const Image small = head(*sheet);
    const std::filesystem::path folder = argv[2];
    for (int size : { 16, 32, 48, 64, 128, 256 }) {
        std::string name = std::to_string(size) + "x" + std::to_string(size);
        std::error_code error;
        std::filesystem::create_directories(folder / name / "apps", error);
        if (auto written = ImageIO::writePng(folder / name / "apps" / "dioravel.png", grown(small, size / grid)); !written) {
            std::fprintf(stderr, "icon-painter: %s\n", written.error().message.c_str());
            return 1;
        }
    }
    return 0;
}
