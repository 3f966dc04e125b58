// Development tool: paints the village ground with every item of the village list drawn at its
// place (shadows first, then the sprites by the y of their feet) and writes it as a PNG, or a
// sheet of every village prop drawer at twice its size, so that they can be looked at.
//   village-sheet [out.png]
//   village-sheet props [out.png]

#include "core/HalfWorld/Foundation/PaintContext.h"
#include "core/HalfWorld/Foundation/Props.h"
#include "core/HalfWorld/Foundation/Theme.h"
#include "core/HalfWorld/MapGen/WorldMap.h"
#include "core/HalfWorld/Village/VillageGroundRenderer.h"
#include "core/HalfWorld/Village/VillageItems.h"
#include "core/HalfWorld/Village/VillageProps.h"
#include "platform/base/CommandLine.h"
#include "platform/base/Log.h"
#include "platform/image/Image.h"

#include <cmath>
#include <string>

using namespace dioravel;

namespace {

// Makes one of two pictures, picked by the first argument, and main writes whichever Canvas comes
// back. The village picture lays shadows and then sprites over the rendered ground at natural
// size. The prop picture sets the drawings in a single row, enlarged, with their foot and glow
// points marked in colours meant to stand out. Both rely on the foot point that a PropArt carries.
constexpr int propZoom = 2;
constexpr int propGap = 8;
constexpr RGBA sheetGround { 126, 149, 49, 255 };
constexpr RGBA footMark { 255, 0, 255, 255 };
constexpr RGBA glowMark { 255, 255, 0, 255 };

std::vector<Canvas> propCanvases()
{
    using namespace VillageProps;
    std::vector<PropArt> arts = { arch(), column(46, 2), column(30, 3), column(11, 9), block(1), block(7), stall(), well(),
        lanternPost(), signpost({ "EAST" }), signpost({ "WEST" }), fence(64), fencePost(), laundry(), barrel(), crate(),
        woodpile(), cartWheel(), rock(true), rock(false), bush(5, RGBA { 148, 121, 194, 255 }), bush(10, std::nullopt),
        sunflower(1), sunflower(2) };
    std::vector<Canvas> canvases;
    for (const PropArt& art : arts) {
        // The marks go on a copy, so the canvas the art points to keeps its colours. Glow points
        // are set after the foot and win where the two coincide.
        Canvas marked = *art.canvas;
        marked.set(art.footX, art.footY, footMark);
        for (PropArt::Point glow : art.glow)
            marked.set(glow.x, glow.y, glowMark);
        canvases.push_back(std::move(marked));
    }
    // The waterfall frames are bare canvases without foot or glow points, so they join the end of
    // the row unmarked.
    for (Canvas& frame : waterfallFrames(64, 64))
        canvases.push_back(std::move(frame));
    return canvases;
}

Canvas propSheet()
{
    std::vector<Canvas> canvases = propCanvases();
    // Starts with one gap and adds one after each canvas, so both ends have a margin. Canvases 20
    // and 30 wide give 8 + 48 + 68 = 124. The drawing loop below advances by the same amounts and
    // must be changed together with this one.
    int width = propGap;
    int height = 0;
    for (const Canvas& canvas : canvases) {
        width += canvas.width() * propZoom + propGap;
        height = std::max(height, canvas.height() * propZoom);
    }
    Canvas sheet(width, height + 2 * propGap, sheetGround);
    int left = propGap;
    for (const Canvas& canvas : canvases) {
        for (int y = 0; y < canvas.height() * propZoom; ++y) {
            for (int x = 0; x < canvas.width() * propZoom; ++x)
                sheet.set(left + x, propGap + y, canvas.get(x / propZoom, y / propZoom));
        }
        left += canvas.width() * propZoom + propGap;
    }
    return sheet;
}

Canvas villageSheet()
{
    const PaintContext village = PaintContext::of(Theme::village().spec);
    WorldMap map(Theme::village());
    Canvas sheet = VillageGroundRenderer { map }.render();
    // Nothing is sorted here: sprites overlap in the order the list gives, so a later item covers
    // an earlier one.
    std::vector<VillageItems::Item> items = VillageItems::items(map);
    // Shadows get a pass of their own, because a shadow drawn together with its item could fall on
    // a sprite already painted.
    for (const VillageItems::Item& item : items) {
        const PropArt::Shadow& s = item.art.shadow;
        Canvas shadow = Props::shadow(s.rx, s.ry, village);
        // Centres the shadow on the item plus its offset. Dividing by 2.0 keeps the half pixel
        // until rounding: x = 100, dx = 2 and a width of 21 give 91.5, hence 92.
        sheet.draw(shadow, int(std::round(item.x + s.dx - shadow.width() / 2.0)), int(std::round(item.y + s.dy - shadow.height() / 2.0)));
    }
    for (const VillageItems::Item& item : items)
        sheet.draw(*item.art.canvas, int(std::round(item.x)) - item.art.footX, int(std::round(item.y)) - item.art.footY);
    return sheet;
}

}

static const dioravel::CommandLine commandLine("village-sheet", "[out.png]\nprops [out.png]");

int main(int argc, char** argv)
{
    if (auto status = commandLine.answer(argc, argv))
        return *status;
    bool props = argc > 1 && std::string(argv[1]) == "props";
    // The word "props" moves the output path one place along; any other first argument is itself
    // the path.
    int outIndex = props ? 2 : 1;
    std::string out = argc > outIndex ? argv[outIndex] : "village-sheet.png";
    Canvas sheet = props ? propSheet() : villageSheet();
    if (auto written = ImageIO::writePng(out, sheet.image()); !written) {
        Log::line("village-sheet: " + written.error().message);
        return 1;
    }
    Log::line("village-sheet: wrote " + out);
    return 0;
}
