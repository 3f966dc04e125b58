// Development tool: draws the finished drawings of a few model replies (a well as a shape program
// and as a grid, a stone statue, a lantern and a silhouette) on a plain and a snowy palette, four
// times enlarged, with each foot point marked, so that the finisher's work can be looked at.
//   sketch-sheet [out.png]

#include "core/HalfWorld/CustomProps/Finisher.h"
#include "core/HalfWorld/CustomProps/GridSketch.h"
#include "core/HalfWorld/CustomProps/ShapeSketch.h"
#include "core/HalfWorld/CustomProps/StoneBias.h"
#include "core/HalfWorld/Foundation/Palette.h"
#include "core/Primitives/Canvas.h"
#include "platform/base/CommandLine.h"
#include "platform/base/Log.h"
#include "platform/image/Image.h"

#include <string>
#include <vector>

using namespace dioravel;

namespace {

// Parses each fixed reply with the parser its kind names, shifts it towards stone if its
// description asks for that, finishes it and draws it in a grid with one column per reply and one
// row per palette. Parsing and finishing are repeated for each palette, because both take colours
// from it. A text that yields no sketch leaves its place empty. The sheet is composed at art size
// and enlarged in one go at the end, so positions before that step are in art pixels.
struct Reply {
    const char* description;
    const char* text;
    enum class Kind { program,
        grid,
        silhouette } kind;
};

// The description is not drawn; it only feeds the stone test in sketchOf. The kind has to match
// the format of the text, since nothing detects it.
const std::vector<Reply> replies {
    { "a stone well with a wooden roof",
        "size 30 34\nline 2 wood 5,30 5,8\nline 2 wood 24,30 24,8\npoly wood 1,10 15,1 28,10 28,12 1,12\npoly wood:dark 4,12 26,12 24,14 6,14\n"
        "rect 3 20 24 13 stone\nellipse 15 20 12 4 stone:light\nellipse 15 20 9 2 water:dark\nline 1 bark 15,12 15,19\nrect 13 17 4 3 wood",
        Reply::Kind::program },
    { "a small stone well",
        "legend\ns stone\nS stone:light\nw water:dark\nb wood\ngrid\n..bbbbbbbbbbbb..\n.bbbbbbbbbbbbbb.\n...b........b...\n...b........b...\n"
        "..SSSSSSSSSSSS..\n.SSwwwwwwwwwwSS.\n.sSSSSSSSSSSSSs.\n.ssssssssssssss.\n.ssssssssssssss.\n.ssssssssssssss.",
        Reply::Kind::grid },
    { "a stone statue of a fox on a plinth",
        "size 24 34\nrect 3 26 18 8 stone\nellipse 12 19 7 6 orange\nellipse 16 11 5 5 orange:light\npoly orange 13,7 15,1 17,7\npoly orange 17,7 20,2 20,8\n"
        "line 3 orange 6,22 2,14 4,9\ndot 17 10 black\ndot 19 12 black\nrect 8 23 3 3 orange\nrect 14 23 3 3 orange",
        Reply::Kind::program },
    { "a glowing lantern on a pole",
        "size 16 40\nline 2 metal 8,39 8,12\nrect 3 4 10 10 metal:dark\nrect 5 6 6 6 glow\npoly metal 2,4 8,0 14,4\nrect 5 36 6 4 stone",
        Reply::Kind::program },
    { "a boulder",
        "size 14 10\n....######....\n..##########..\n.############.\n##############\n##############\n.############.",
        Reply::Kind::silhouette },
};

std::optional<Sketch> sketchOf(const Reply& reply, const Palette& palette)
{
    PropMaterials materials(palette);
    std::optional<Sketch> sketch;
    switch (reply.kind) {
    case Reply::Kind::program:
        sketch = ShapeSketch::parse(reply.text, materials);
        break;
    case Reply::Kind::grid:
        sketch = GridSketch::parse(reply.text, materials, false);
        break;
    case Reply::Kind::silhouette:
        // A silhouette takes two steps, text to rows and rows to sketch, and uses the palette
        // directly instead of the materials. If the first step fails, the sketch stays empty.
        if (auto rows = GridSketch::parseSilhouette(reply.text))
            sketch = GridSketch::silhouetteSketch(*rows, palette);
        break;
    }
    if (sketch) {
        // Changes the sketch in place, and must happen before the finisher draws from it. A
        // description without a stone kind leaves the colours as parsed.
        if (std::optional<StoneBias::Kind> kind = StoneBias::kind(reply.description))
            StoneBias::biasToStone(*sketch, *kind);
    }
    return sketch;
}

Palette snowy()
{
    // The default palette with another grass colour, the same one main uses for the ground strip
    // of this row.
    Palette p;
    p.grass = { 214, 222, 232, 255 };
    return p;
}

}

static const dioravel::CommandLine commandLine("sketch-sheet", "[out.png]");

int main(int argc, char** argv)
{
    if (auto status = commandLine.answer(argc, argv))
        return *status;
    const std::string out = argc > 1 ? argv[1] : "sketch-sheet.png";
    constexpr int cell = 48, zoom = 4;
    const std::vector<Palette> palettes { Palette {}, snowy() };
    Canvas sheet(int(replies.size()) * cell, int(palettes.size()) * cell, { 120, 140, 96, 255 });
    for (std::size_t row = 0; row < palettes.size(); ++row) {
        // Row 0 has its ground at 44 and row 1 at 92. That leaves 44 pixels above it, enough for
        // the tallest size given in the replies, 40, and three below for the strip.
        const int ground = int(row) * cell + cell - 4;
        // The colour goes by row number, so the plain palette has to stay first in the list.
        sheet.rect(0, ground + 1, sheet.width(), 3, row ? RGBA { 214, 222, 232, 255 } : RGBA { 92, 110, 70, 255 });
        for (std::size_t i = 0; i < replies.size(); ++i) {
            std::optional<Sketch> sketch = sketchOf(replies[i], palettes[row]);
            if (!sketch)
                continue;
            // The last argument is the same for all drawings, so the two rows differ through their
            // palettes alone.
            PropArt art = Finisher::finish(*sketch, palettes[row], 7);
            const int footX = int(i) * cell + cell / 2;
            // Subtracting the foot puts that point, not the corner, at the middle of the cell. In
            // the second column footX is 48 + 24 = 72, so an art foot of 15 starts the canvas at
            // 57.
            sheet.draw(*art.canvas, footX - art.footX, ground - art.footY);
            sheet.set(footX, ground + 2, { 255, 0, 255, 255 }); // the foot point, just below the ground line
        }
    }
    Canvas large(sheet.width() * zoom, sheet.height() * zoom);
    // Integer division repeats each art pixel as a 4 x 4 block, with x from 4 to 7 reading column
    // 1. The 240 x 96 sheet becomes 960 x 384.
    for (int y = 0; y < large.height(); ++y) {
        for (int x = 0; x < large.width(); ++x)
            large.px[std::size_t(y) * std::size_t(large.width()) + std::size_t(x)] = sheet.get(x / zoom, y / zoom);
    }
    if (auto written = ImageIO::writePng(out, large.image()); !written) {
        Log::line("sketch-sheet: " + written.error().message);
        return 1;
    }
    return 0;
}
