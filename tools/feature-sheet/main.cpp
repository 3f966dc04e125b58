// Development tool: draws every feature kind in every building culture, the slot sprites, the
// dressing props, the trees of each variant, the village undergrowth, the 8 water wheel frames and
// a strip of sway frames rendered through the stage, into one PNG to be looked at.
//   feature-sheet [out.png]

#include "core/HalfWorld/Buildings/Dressing.h"
#include "core/HalfWorld/Buildings/Features.h"
#include "core/HalfWorld/Buildings/Greenery.h"
#include "core/HalfWorld/Buildings/Trees.h"
#include "core/HalfWorld/Buildings/WaterWheel.h"
#include "core/HalfWorld/Foundation/PaintContext.h"
#include "core/HalfWorld/Foundation/Theme.h"
#include "core/HalfWorld/Judgement/WorldPaintContext.h"
#include "core/HalfWorld/Props/TinyFont.h"
#include "core/HalfWorld/Sway/Sway.h"
#include "core/Primitives/Canvas.h"
#include "platform/base/CommandLine.h"
#include "platform/base/Log.h"
#include "platform/image/Image.h"
#include "platform/stage/Renderer.h"
#include "platform/stage/Scene.h"
#include "platform/stage/SpriteNode.h"
#include "platform/stage/Texture.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace dioravel;

namespace {

using Kind = WorldSpec::Feature::Kind;

// Added to every row's height, in both the measuring and the drawing pass of main.
constexpr int labelHeight = 8;
constexpr int gap = 6;
// Keep the alpha at 255: swayStrip copies rendered pixels as they are, which holds only on an
// opaque ground.
constexpr RGBA swayGround { 150, 170, 80, 255 };
constexpr int swayFrames = 8;
// With 8 frames the strip runs from 0 to 7 * 0.4 = 2.8 seconds.
constexpr double swayStep = 0.4; // seconds between the frames of the strip

// One line of the sheet: the name is lettered above the pictures, which run left to right in list
// order.
struct Row {
    std::string name;
    std::vector<Canvas> pictures;
};

// Builds a theme in memory, so no world has to be loaded. The id, name and layout are the same for
// each call, and the prompt, style and snow are what set the rows apart.
Theme world(const char* prompt, std::optional<std::string> style = std::nullopt, bool snow = false)
{
    Theme theme;
    theme.spec.id = "feature-sheet";
    theme.spec.name = "Sheet";
    theme.spec.layout = WorldSpec::Layout::generated;
    theme.spec.prompt = prompt;
    theme.spec.style = std::move(style);
    theme.spec.snow = snow;
    // Snow brings the arctic palette with it; without snow the theme keeps the palette it was made
    // with.
    if (snow)
        theme.spec.palette = Palette::arctic;
    return theme;
}

// Draws the same kinds in the same order for whichever theme is given, so the rows can be compared
// picture by picture. That makes 13 pictures: twelve kinds with the number 1, then the cactus
// again with 3.
Row featureRow(const std::string& name, const Theme& theme)
{
    const WorldPaintContext drawing = WorldPaintContext::of(theme.spec);
    Row row { name, {} };
    for (Kind kind : { Kind::cactus, Kind::palm, Kind::cottage, Kind::townhouse, Kind::tower, Kind::stall, Kind::pagoda, Kind::hall, Kind::torii,
             Kind::lantern, Kind::streetlamp, Kind::crag })
        row.pictures.push_back(*Features::art(kind, 1, drawing).canvas);
    row.pictures.push_back(*Features::art(Kind::cactus, 3, drawing).canvas);
    return row;
}

// The sprite swaying in a small scene, rendered by the stage at successive times.
std::vector<Canvas> swayStrip(const PropArt& art, double amp)
{
    // Only a reference, so the art must live until the strip is done. The temporaries passed in by
    // rows() last until the call returns.
    const Canvas& picture = *art.canvas;
    // The scene is 8 pixels wider than the picture and the sprite sits at x = 4, which leaves 4
    // pixels on either side for the sway. The frame size given to the renderer below must match.
    auto scene = std::make_shared<Scene>(Size { double(picture.width() + 8), double(picture.height()) });
    scene->backgroundColor = Color { swayGround.r / 255.0, swayGround.g / 255.0, swayGround.b / 255.0, 1 };
    auto sprite = std::make_shared<SpriteNode>(Texture::make(picture.image()));
    // With the anchor at the corner, the position below places the sprite's corner and not its
    // middle.
    sprite->setAnchorPoint({ 0, 0 });
    sprite->setPosition({ 4, 0 });
    sprite->setEffect(Sway::effect());
    sprite->setValue(float(art.sway), "a_base");
    // A fixed phase, so that each strip starts from the same point of the sway.
    sprite->setValue(1.37f, "a_phase");
    sprite->setValue(float(amp), "a_amp");
    sprite->setValue(float(picture.width()), "a_width");
    scene->addChild(sprite);
    std::vector<Canvas> frames;
    Renderer renderer;
    scene->step(0);
    for (int f = 0; f < swayFrames; ++f) {
        // Takes the running time, not the time since the last frame: the third frame is stepped to
        // 2 * 0.4 = 0.8.
        scene->step(f * swayStep);
        auto image = renderer.render(*scene, picture.width() + 8, picture.height(), 1);
        // A failed render ends the strip early and the frames made so far are kept. If the first
        // one fails the row has no pictures, but main still gives it a label and 8 + 6 = 14 pixels
        // of height.
        if (!image.ok())
            break;
        Canvas frame(image.value().width, image.value().height);
        // The background is opaque, so premultiplied and straight colours agree.
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x) {
                const std::uint8_t* p = image.value().pixel(x, y);
                frame.px[std::size_t(y) * std::size_t(frame.width()) + std::size_t(x)] = { p[0], p[1], p[2], p[3] };
            }
        frames.push_back(std::move(frame));
    }
    return frames;
}

// Gathers the rows in the order they appear from top to bottom. Pictures are copied out of the art
// that each call returns, so a row owns its pixels and needs neither the theme nor the paint
// context afterwards.
std::vector<Row> rows()
{
    std::vector<Row> all;
    all.push_back(featureRow("features european", world("a market town", "medieval")));
    all.push_back(featureRow("features desert", world("a desert town")));
    all.push_back(featureRow("features asian", world("a mountain village", "eastasian")));
    all.push_back(featureRow("features city", world("a harbour", "modern")));
    all.push_back(featureRow("features european snowy night", world("a town at night", "medieval", true)));

    // Runs the same calls under a day and a night prompt. Each of the two rows gets 2 * 3 = 6
    // buildings, 2 pagodas and 3 stalls, so a picture in one has its counterpart at the same place
    // in the other.
    for (const auto& [name, theme] : { std::pair { "slot sprites by day", world("a market town") }, std::pair { "slot sprites at night", world("a town at night") } }) {
        const WorldPaintContext drawing = WorldPaintContext::of(theme.spec);
        Row row { name, {} };
        for (std::int64_t seed : { 1, 2 })
            for (auto style : { Features::BuildingStyle::cottage, Features::BuildingStyle::townhouse, Features::BuildingStyle::highrise })
                row.pictures.push_back(*Features::building(seed, style, drawing).canvas);
        for (std::int64_t seed : { 1, 2 })
            row.pictures.push_back(*Features::pagoda(seed, drawing).canvas);
        for (std::int64_t seed : { 1, 2, 3 })
            row.pictures.push_back(*Features::stall(seed, drawing).canvas);
        all.push_back(std::move(row));
    }
    {
        // One paint context serves both the dressing row and the greenery row in this block.
        const WorldPaintContext drawing = WorldPaintContext::of(world("a market town").spec);
        Row dressing { "dressing", {} };
        for (std::int64_t seed : { 1, 2 })
            dressing.pictures.push_back(*Dressing::sack(seed, drawing).canvas);
        for (std::int64_t seed : { 0, 1, 2 })
            dressing.pictures.push_back(*Dressing::crateStack(seed, drawing).canvas);
        dressing.pictures.push_back(*Dressing::pot(3, true, drawing).canvas);
        dressing.pictures.push_back(*Dressing::pot(4, false, drawing).canvas);
        for (std::int64_t seed : { 0, 1, 2, 3 })
            dressing.pictures.push_back(*Dressing::flowerTub(seed, drawing).canvas);
        all.push_back(std::move(dressing));

        Row greenery { "greenery variants 0-3 at scale 1 and 0.75", {} };
        // Seeds 4 to 7 and 8 to 11 both leave the remainders 0 to 3 when divided by 4, in line
        // with the row's label. Keep to four seeds in a row when changing them.
        for (std::int64_t seed : { 4, 5, 6, 7 })
            greenery.pictures.push_back(*Greenery::tree(seed, 1, drawing).canvas);
        for (std::int64_t seed : { 8, 9, 10, 11 })
            greenery.pictures.push_back(*Greenery::tree(seed, 0.75, drawing).canvas);
        all.push_back(std::move(greenery));
    }
    {
        Theme arctic = world("a winter forest");
        // Set by hand instead of through the snow argument, so the palette changes while the snow
        // flag stays false.
        arctic.spec.palette = Palette::arctic;
        const WorldPaintContext drawing = WorldPaintContext::of(arctic.spec);
        Row greenery { "greenery in the arctic palette", {} };
        for (std::int64_t seed : { 4, 5, 6, 7 })
            greenery.pictures.push_back(*Greenery::tree(seed, 0.9, drawing).canvas);
        all.push_back(std::move(greenery));
    }

    // The tree and undergrowth calls from here on take no paint context, so the worlds built above
    // have no effect on them. Leaf colours are passed in directly instead.
    Row village { "village trees", {} };
    village.pictures.push_back(*Trees::broadleaf(3, 1.0, Trees::leaf).canvas);
    village.pictures.push_back(*Trees::broadleaf(8, 0.9, Trees::leafWarm).canvas);
    village.pictures.push_back(*Trees::broadleaf(12, 0.8, Trees::blossom).canvas);
    village.pictures.push_back(*Trees::broadleaf(31, 1.0, Trees::leaf, RGBA { 216, 64, 42, 255 }).canvas);
    // The first argument follows from the scale: 0.9, 1.0 and 1.1 give 9, 10 and 11, whose
    // remainders by 4 are 1, 2 and 3. Each pine thus differs in both number and size.
    for (double scale : { 0.9, 1.0, 1.1 })
        village.pictures.push_back(*Trees::pine(int(scale * 10) % 4, scale).canvas);
    all.push_back(std::move(village));

    Row undergrowth { "stumps logs ferns", {} };
    for (std::int64_t seed : { 1, 2 })
        undergrowth.pictures.push_back(*Trees::stump(seed).canvas);
    undergrowth.pictures.push_back(*Trees::log(1).canvas);
    for (std::int64_t seed : { 0, 1, 2, 3 })
        undergrowth.pictures.push_back(*Trees::fern(seed).canvas);
    all.push_back(std::move(undergrowth));

    all.push_back({ "water wheel frames", Buildings::wheelFrames(38) });

    const WorldPaintContext drawing = WorldPaintContext::of(world("a tropical island").spec);
    // Both strips use the same strength of 2.2, so the palm and the tree can be compared directly.
    all.push_back({ "sway of a palm through the stage", swayStrip(Features::palm(2, drawing), 2.2) });
    all.push_back({ "sway of a tree through the stage", swayStrip(Greenery::tree(5, 1, drawing), 2.2) });
    return all;
}

}

static const dioravel::CommandLine commandLine("feature-sheet", "[out.png]");

int main(int argc, char** argv)
{
    if (auto status = commandLine.answer(argc, argv))
        return *status;
    const std::string out = argc > 1 ? argv[1] : "feature-sheet.png";
    const std::vector<Row> all = rows();
    // Measures all rows first, because the canvas needs its full size before anything is drawn.
    // The sums here must stay in step with the drawing loop below, or rows would run past the edge
    // or leave bare ground.
    int width = 0;
    int height = 0;
    for (const Row& row : all) {
        int rowWidth = 0;
        int rowHeight = 0;
        for (const Canvas& picture : row.pictures) {
            // Pictures 30 and 40 wide count as 36 + 46 = 82.
            rowWidth += picture.width() + gap;
            rowHeight = std::max(rowHeight, picture.height());
        }
        width = std::max(width, rowWidth);
        // A tallest picture of 50 makes a row of 50 + 8 + 6 = 64.
        height += rowHeight + labelHeight + gap;
    }
    const Palette palette = Palette::village;
    Canvas sheet(width + gap, height, palette.grassLight);
    int top = 0;
    for (const Row& row : all) {
        TinyFont::draw(row.name, sheet, 2, top + 1, palette.outline);
        int left = gap / 2;
        int rowHeight = 0;
        for (const Canvas& picture : row.pictures) {
            // Pictures in a row share their top edge, not their foot line, so shorter ones leave
            // ground showing below them.
            sheet.draw(picture, left, top + labelHeight);
            left += picture.width() + gap;
            rowHeight = std::max(rowHeight, picture.height());
        }
        // Adds up exactly as in the measuring pass, so after the last row top equals the height of
        // the sheet.
        top += rowHeight + labelHeight + gap;
    }
    if (auto written = ImageIO::writePng(out, sheet.image()); !written) {
        Log::line("feature-sheet: " + written.error().message);
        return 1;
    }
    Log::line("feature-sheet: wrote " + out);
    return 0;
}
