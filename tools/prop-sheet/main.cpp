// Development tool: draws every catalog kind through the library's art entry points at a few
// seeds, without and with snow, into one PNG, so that the drawings can be looked at side by side.
//   prop-sheet [out.png]

#include "core/HalfWorld/Foundation/PaintContext.h"
#include "core/HalfWorld/Props/PropLibraryArt.h"
#include "core/HalfWorld/Props/TinyFont.h"
#include "core/Primitives/Canvas.h"
#include "platform/base/CommandLine.h"
#include "platform/base/Log.h"
#include "platform/image/Image.h"

#include <algorithm>
#include <array>
#include <string>

using namespace dioravel;

namespace {

constexpr std::array<std::int64_t, 3> seeds { 1, 2, 3 };
constexpr int cellWidth = 68;
constexpr int cellHeight = 100;
constexpr int labelHeight = 8;
constexpr int blockGap = 8;
constexpr int blocksPerRow = 3;
constexpr int variants = int(seeds.size()) * 2;
constexpr int blockWidth = variants * cellWidth + blockGap;
constexpr int blockHeight = labelHeight + cellHeight;

// One kind: its name, then each seed without snow, then each seed with snow, standing on a line.
void drawBlock(Canvas& sheet, PropLibrary::Kind kind, int left, int top, const Palette& palette)
{
    TinyFont::draw(PropLibrary::rawValue(kind), sheet, left + 2, top + 1, palette.outline);
    int groundRow = top + labelHeight + cellHeight - 4;
    sheet.rect(left, groundRow, variants * cellWidth, 1, palette.grassDark);
    for (int v = 0; v < variants; ++v) {
        const PaintContext drawing { palette, v >= int(seeds.size()) };
        PropArt art = PropLibrary::art(kind, seeds[std::size_t(v) % seeds.size()], drawing);
        int footX = left + v * cellWidth + cellWidth / 2;
        sheet.draw(*art.canvas, footX - art.footX, groundRow - art.footY);
    }
}

}

static const dioravel::CommandLine commandLine("prop-sheet", "[out.png]");

int main(int argc, char** argv)
{
    if (auto status = commandLine.answer(argc, argv))
        return *status;
    std::string out = argc > 1 ? argv[1] : "prop-sheet.png";
    const Palette palette = Palette::village;
    const auto& kinds = PropLibrary::allCases();
    int rows = (int(kinds.size()) + blocksPerRow - 1) / blocksPerRow;
    Canvas sheet(blocksPerRow * blockWidth, rows * blockHeight, palette.grassLight);
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        int column = int(i) % blocksPerRow;
        int row = int(i) / blocksPerRow;
        drawBlock(sheet, kinds[i], column * blockWidth, row * blockHeight, palette);
    }
    if (auto written = ImageIO::writePng(out, sheet.image()); !written) {
        Log::line("prop-sheet: " + written.error().message);
        return 1;
    }
    Log::line("prop-sheet: wrote " + out);
    return 0;
}
