// Development tool: draws every house painter at a few seeds by day and by night, without and
// with snow, into one PNG, so that the houses can be looked at side by side.
//   house-sheet [out.png]

#include "core/HalfWorld/Buildings/Cottage.h"
#include "core/HalfWorld/Buildings/Houses.h"
#include "core/HalfWorld/Foundation/PaintContext.h"
#include "core/HalfWorld/Foundation/Theme.h"
#include "core/HalfWorld/Judgement/WorldPaintContext.h"
#include "core/HalfWorld/Props/TinyFont.h"
#include "core/Primitives/Canvas.h"
#include "platform/base/CommandLine.h"
#include "platform/base/Log.h"
#include "platform/image/Image.h"

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

using namespace dioravel;

namespace {

// Paints every house first and lays the sheet out afterwards, because column widths and row
// heights are known only once all the art exists. The painter list gives the rows, and each
// pairing of a light with a seed gives a column; worldFor and styleFor supply the world a painter
// sees. main collects the art with its row and column, adds the sizes up into pixel offsets, then
// draws backgrounds, labels, art and marks in that order, since each step paints over the one
// before.
struct Painter {
    const char* name;
    std::function<PropArt(std::int64_t seed, const WorldPaintContext& world)> paint;
};

struct Light {
    const char* prompt;
    bool snow;
};

constexpr std::array<std::int64_t, 3> seeds { 1, 2, 3 };
// The order matters: main takes odd positions as night when it colours the backgrounds, so day and
// night have to alternate.
constexpr std::array<Light, 4> lights { { { "a town by day", false }, { "a town at night", false }, { "a town by day", true },
    { "a town at night", true } } };
constexpr int labelHeight = 8;
constexpr int gap = 6;

// The order here is the order of the rows on the sheet. The names are more than labels: styleFor
// and main compare them to choose a style and to give the stall a second row.
const std::vector<Painter>& painters()
{
    // The cottage derives its variations from the seed: 1 and 3 get plank walls and 2 gets stone,
    // while its two flags are set by seed 3 and seed 1 alone. Changing the seeds array can
    // therefore drop a variant from the sheet.
    static const std::vector<Painter> all {
        { "european cottage", [](std::int64_t s, const WorldPaintContext& world) { return Houses::european(s, false, world); } },
        { "european townhouse", [](std::int64_t s, const WorldPaintContext& world) { return Houses::european(s, true, world); } },
        { "desert house", [](std::int64_t s, const WorldPaintContext& world) { return Houses::desert(s, false, world); } },
        { "desert townhouse", [](std::int64_t s, const WorldPaintContext& world) { return Houses::desert(s, true, world); } },
        { "asian house", [](std::int64_t s, const WorldPaintContext& world) { return Houses::asian(s, false, world); } },
        { "asian townhouse", [](std::int64_t s, const WorldPaintContext& world) { return Houses::asian(s, true, world); } },
        { "city house", [](std::int64_t s, const WorldPaintContext& world) { return Houses::city(s, false, world); } },
        { "city tower", [](std::int64_t s, const WorldPaintContext& world) { return Houses::city(s, true, world); } },
        { "stall", [](std::int64_t s, const WorldPaintContext& world) { return Houses::stall(s, world); } },
        { "pagoda", [](std::int64_t s, const WorldPaintContext& world) { return Houses::pagoda(s, world); } },
        { "hall", [](std::int64_t s, const WorldPaintContext& world) { return Houses::hall(s, world); } },
        { "village cottage", [](std::int64_t s, const WorldPaintContext& world) { return Buildings::cottage(s, s % 2 ? Buildings::Wall::plank : Buildings::Wall::stone, s == 3,
                                                                                      s == 1, RGBA { 240, 169, 201, 255 }, world); } },
    };
    return all;
}

// Day and night differ only in the prompt text passed on here. Snow sets both the flag and the
// arctic palette.
Theme worldFor(const Light& light, std::optional<std::string> style)
{
    Theme theme;
    theme.spec.id = "house-sheet";
    theme.spec.name = "Sheet";
    theme.spec.prompt = light.prompt;
    theme.spec.snow = light.snow;
    theme.spec.style = std::move(style);
    if (light.snow)
        theme.spec.palette = Palette::arctic;
    return theme;
}

// East-Asian painters are shown in an East-Asian world.
std::optional<std::string> styleFor(const Painter& painter)
{
    // The prefix catches both the asian house and the asian townhouse. The stall is left without a
    // style, as main passes one itself for its second row.
    std::string name = painter.name;
    if (name.starts_with("asian") || name == "pagoda" || name == "hall")
        return "eastasian";
    return std::nullopt;
}

// Marks each glow point with a small cross so lit spots can be checked by eye.
void markGlow(Canvas& sheet, const PropArt& art, int left, int top)
{
    constexpr RGBA mark { 255, 0, 255, 255 };
    // The points are relative to the art's own canvas, so they need the same left and top at which
    // the art was drawn.
    for (PropArt::Point p : art.glow) {
        sheet.set(left + p.x, top + p.y, mark);
        sheet.set(left + p.x - 1, top + p.y, mark);
        sheet.set(left + p.x + 1, top + p.y, mark);
    }
    // Smoke points get a single cyan pixel, set after the glow marks, so cyan wins where the two
    // meet.
    for (PropArt::Point p : art.smoke)
        sheet.set(left + p.x, top + p.y, { 0, 255, 255, 255 });
}

}

static const dioravel::CommandLine commandLine("house-sheet", "[out.png]");

int main(int argc, char** argv)
{
    if (auto status = commandLine.answer(argc, argv))
        return *status;
    std::string out = argc > 1 ? argv[1] : "house-sheet.png";
    // Row and column are indexes, not pixels; they are turned into positions once all sizes are
    // known.
    struct Cell {
        PropArt art;
        int row;
        int column;
    };
    std::vector<Cell> cells;
    std::vector<int> rowHeights;
    std::vector<std::string> rowNames;
    std::vector<int> columnWidths(seeds.size() * lights.size(), 0);
    int row = 0;
    for (const Painter& painter : painters()) {
        // The counter is 0 for a painter's normal row and 1 only for the extra row of the stall,
        // which is painted again in an East-Asian world.
        for (std::size_t stall = 0; stall < (std::string(painter.name) == "stall" ? 2u : 1u); ++stall) {
            int height = 0;
            for (std::size_t l = 0; l < lights.size(); ++l) {
                const WorldPaintContext world = WorldPaintContext::of(worldFor(lights[l], stall == 1 ? std::optional<std::string>("eastasian") : styleFor(painter)).spec);
                for (std::size_t s = 0; s < seeds.size(); ++s) {
                    PropArt art = painter.paint(seeds[s], world);
                    // Seeds run fastest within a light: the snowy night (l = 3) with the second
                    // seed (s = 1) lands in column 3 * 3 + 1 = 10.
                    int column = int(l * seeds.size() + s);
                    columnWidths[std::size_t(column)] = std::max(columnWidths[std::size_t(column)], art.canvas->width());
                    height = std::max(height, art.canvas->height());
                    cells.push_back({ art, row, column });
                }
            }
            // The row is as tall as its tallest house, plus the label strip above and the gap
            // below.
            rowHeights.push_back(height + labelHeight + gap);
            rowNames.push_back(std::string(painter.name) + (stall == 1 ? " eastasian" : ""));
            ++row;
        }
    }
    // Holds one entry more than there are columns, and the last is the full sheet width. Widths of
    // 40 and 50 give 0, 46 and 102. rowTop is built the same way, but its heights already include
    // the gap.
    std::vector<int> columnLeft { 0 };
    for (int width : columnWidths)
        columnLeft.push_back(columnLeft.back() + width + gap);
    std::vector<int> rowTop { 0 };
    for (int height : rowHeights)
        rowTop.push_back(rowTop.back() + height);

    const Palette palette = Palette::village;
    Canvas sheet(columnLeft.back(), rowTop.back(), palette.grassLight);
    for (std::size_t l = 0; l < lights.size(); ++l) {
        int left = columnLeft[l * seeds.size()];
        // For the last light this reads the extra entry at the end of columnLeft.
        int right = columnLeft[(l + 1) * seeds.size()];
        bool night = l % 2 == 1;
        // Night is tested before snow, so both night blocks share the dark blue. A plain day keeps
        // the sheet's grass colour, and leaving out the last gap lets a strip of it show between
        // the blocks.
        if (night || lights[l].snow)
            sheet.rect(left, 0, right - left - gap, rowTop.back(), night ? RGBA { 52, 58, 86, 255 } : RGBA { 214, 222, 236, 255 });
    }
    // Labels come after the backgrounds, which cover the full height and would hide them.
    for (std::size_t r = 0; r < rowNames.size(); ++r)
        TinyFont::draw(rowNames[r], sheet, 2, rowTop[r] + 1, palette.outline);
    for (const Cell& cell : cells) {
        // Starts below the label strip, so houses in a row line up at the top and shorter ones
        // leave their spare space underneath.
        int top = rowTop[std::size_t(cell.row)] + labelHeight;
        int left = columnLeft[std::size_t(cell.column)];
        sheet.draw(*cell.art.canvas, left, top);
        markGlow(sheet, cell.art, left, top);
    }
    if (auto written = ImageIO::writePng(out, sheet.image()); !written) {
        Log::line("house-sheet: " + written.error().message);
        return 1;
    }
    Log::line("house-sheet: wrote " + out);
    return 0;
}
