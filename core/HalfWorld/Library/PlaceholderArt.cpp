#include "core/HalfWorld/Library/PlaceholderArt.h"
#include "core/Primitives/Noise.h"
#include "platform/text/Text.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>

namespace dioravel {

namespace {

using Shape = CustomPropStore::Shape;

// Finds substrings, not whole words, which is why the order of the tests in shape matters.
bool has(std::string_view text, std::initializer_list<std::string_view> words)
{
    return std::ranges::any_of(words, [&](std::string_view w) { return text.find(w) != std::string_view::npos; });
}

// Fills cells and never clears them, so overlapping parts merge into one silhouette. It writes
// through a reference, so the mask must outlive it.
struct MaskPainter {
    CustomPropStore::Mask& m;

    void box(double x, double y, double w, double h)
    {
        // Clamped before the cast, because converting a double beyond the range of int is
        // undefined. Both edges are truncated and the far one is excluded: x = 2.6 with width 1
        // fills column 2, and with width 0.3 it fills nothing.
        int x0 = std::max(0, int(std::clamp(std::trunc(x), -1e6, 1e6)));
        int x1 = std::min(m.w, int(std::clamp(std::trunc(x + w), -1e6, 1e6)));
        int y0 = std::max(0, int(std::clamp(std::trunc(y), -1e6, 1e6)));
        int y1 = std::min(m.h, int(std::clamp(std::trunc(y + h), -1e6, 1e6)));
        for (int i = y0; i < y1; ++i) {
            for (int j = x0; j < x1; ++j)
                m.cells[std::size_t(i) * std::size_t(m.w) + std::size_t(j)] = true;
        }
    }
    void ell(double ex, double ey, double rx, double ry)
    {
        for (int i = 0; i < m.h; ++i) {
            for (int j = 0; j < m.w; ++j) {
                // Tests the middle of each cell. A mask with a zero side has zero radii but also
                // no cells, so the division isn't reached.
                double dx = (j + 0.5 - ex) / rx;
                double dy = (i + 0.5 - ey) / ry;
                if (dx * dx + dy * dy <= 1)
                    m.cells[std::size_t(i) * std::size_t(m.w) + std::size_t(j)] = true;
            }
        }
    }
};

PropArt plainArt(std::shared_ptr<Canvas> canvas, int footX, int footY, PropArt::Shadow shadow, PropArt::Blocker blocker)
{
    return PropArt(std::move(canvas), footX, footY, shadow, blocker);
}

// Integer division, so the radius moves in whole steps: a width of 20 gives 3, and anything under
// 12 gives 2.
double shadowRy(int w) { return w < 12 ? 2 : double(w / 6); }

// Expects lowercase text. The shape sets the default color and words in the text adjust it.
RGBA stubBase(Shape shape, std::string_view text, const Palette& p)
{
    auto contains = [&](std::string_view w) { return text.find(w) != std::string_view::npos; };
    RGBA base;
    switch (shape) {
    case Shape::bird:
        base = contains("flamingo") || contains("pink") ? RGBA { 238, 138, 168, 255 } : contains("black") || contains("crow") ? RGBA { 58, 58, 72, 255 }
                                                                                                                              : RGBA { 232, 228, 218, 255 };
        break;
    case Shape::tower:
    case Shape::castle:
        base = contains("ice") || contains("crystal") ? p.iceLight : contains("gold") ? RGBA { 216, 176, 74, 255 }
            : contains("neon") || contains("sign")                                    ? p.banner
                                                                                      : p.stoneLight;
        break;
    case Shape::house:
    case Shape::ship:
        base = p.wood;
        break;
    case Shape::beast:
        base = contains("dragon") ? (contains("stone") || contains("statue") ? p.stone : RGBA { 94, 138, 74, 255 }) : p.woodLight;
        break;
    case Shape::dragon:
        base = contains("gold") ? RGBA { 200, 160, 64, 255 } : contains("jade") ? RGBA { 95, 168, 138, 255 }
            : contains("statue") || contains("stone")                           ? p.stoneLight.mix({ 216, 200, 168, 255 }, 0.3)
                                                                                : RGBA { 94, 138, 74, 255 };
        break;
    case Shape::tree:
        base = p.leaves[3];
        break;
    case Shape::blob:
        base = p.stone;
        break;
    }
    // Runs after the switch and replaces its color, so a statue takes its material's color
    // whatever its shape.
    if (contains("statue"))
        base = contains("jade") ? RGBA { 95, 168, 138, 255 } : contains("bronze") ? RGBA { 160, 122, 68, 255 }
                                                                                  : p.stoneLight;
    return base;
}

}

// The first matching group wins, so specific words come before the shorter ones inside them:
// "lighthouse" is tested before "house", and "treehouse" before "tree". "Statue of a king" gives a
// beast, while "king statue" gives a tower.
CustomPropStore::Shape CustomPropStore::shape(std::string_view text)
{
    const std::string t = Text::lowercased(text);
    if (has(t, { "flamingo", "bird", "duck", "swan", "heron", "crane", "stork", "goose", "owl", "crow", "raven", "pelican", "peacock" }))
        return Shape::bird;
    if (has(t, { "castle", "fortress", "palace", "citadel", "keep" }))
        return Shape::castle;
    if (has(t, { "ship", "wreck", "boat", "galleon", "canoe", "raft" }))
        return Shape::ship;
    if (has(t, { "lighthouse", "spire", "vent", "pillar", "column" }))
        return Shape::tower;
    if (has(t, { "colosseum", "coliseum", "arena", "amphitheat", "ruin", "arch", "gate", "wall" }))
        return Shape::castle;
    if (has(t, { "saloon", "storefront", "treehouse", "dome", "habitat", "store", "inn", "tavern", "hole" }))
        return Shape::house;
    if (has(t, { "mermaid", "panda", "creature", "statue of" }))
        return Shape::beast;
    if (has(t, { "hut", "house", "cabin", "cottage", "shop", "shack", "tent", "shrine", "booth", "kiosk", "stall" }))
        return Shape::house;
    if (has(t, { "dragon", "wyvern", "serpent" }))
        return Shape::dragon;
    if (has(t, { "statue", "tower", "obelisk", "totem", "lighthouse", "column", "monument", "spire", "sign", "billboard", "lantern", "pole" }))
        return Shape::tower;
    if (has(t, { "dragon", "cat", "dog", "deer", "horse", "cow", "sheep", "fox", "bear", "lion", "camel", "golem", "witch", "ghost" }))
        return Shape::beast;
    if (has(t, { "tree", "flower", "mushroom", "cactus", "bamboo", "willow", "plant", "reed" }))
        return Shape::tree;
    // Text without a known word, including empty text, ends up here.
    return Shape::blob;
}

// Parts are placed as fractions of the size, so a shape scales with the prop; a few thin parts
// keep a fixed width in cells. Negative sizes count as zero and give an empty mask.
CustomPropStore::Mask CustomPropStore::mask(Shape shape, int w, int h)
{
    Mask m { std::max(w, 0), std::max(h, 0), {} };
    m.cells.assign(std::size_t(m.w) * std::size_t(m.h), false);
    MaskPainter p { m };
    const double W = m.w, H = m.h, cx = 0.5 * W;
    switch (shape) {
    case Shape::bird:
        p.ell(cx, 0.5 * H, 0.32 * W, 0.13 * H);
        // The neck is at least two cells wide, or it would vanish on a narrow bird.
        p.box(cx + 0.12 * W, 0.14 * H, std::max(0.08 * W, 2.0), 0.36 * H);
        p.ell(0.7 * W, 0.14 * H, 0.12 * W, 0.06 * H);
        p.box(cx - 1, 0.6 * H, 1, 0.4 * H);
        // Stops at 0.85 of the height, while the other leg reaches the bottom row.
        p.box(cx + 2, 0.6 * H, 1, 0.25 * H);
        break;
    case Shape::tower:
        p.box(0.1 * W, 0.84 * H, 0.8 * W, 0.16 * H);
        p.box(0.28 * W, 0.3 * H, 0.44 * W, 0.56 * H);
        p.ell(cx, 0.24 * H, 0.22 * W, 0.14 * H);
        break;
    case Shape::castle:
        p.box(0.06 * W, 0.42 * H, 0.88 * W, 0.58 * H);
        p.box(0.02 * W, 0.18 * H, 0.22 * W, 0.82 * H);
        p.box(0.76 * W, 0.18 * H, 0.22 * W, 0.82 * H);
        p.box(0.36 * W, 0.04 * H, 0.28 * W, 0.96 * H);
        for (int k = 0; k <= 7; ++k) {
            double f = 0.06 + 0.12 * k;
            // The blocks are 0.06 wide and 0.12 apart, so the gaps equal the blocks. They sit at
            // 0.36 to 0.42 of the height, directly on top of the wall.
            if (f < 0.94)
                p.box(f * W, 0.36 * H, 0.06 * W, 0.06 * H);
        }
        break;
    case Shape::house: {
        p.box(0.12 * W, 0.48 * H, 0.76 * W, 0.52 * H);
        const int rows = int(0.5 * H);
        for (int j = 0; j < rows; ++j) {
            // The half-width grows from zero at the top to nearly half the mask at the lowest roof
            // row: with H = 20 there are 10 rows, and row 5 reaches 0.25 W to each side.
            double s = (j / (0.5 * H)) * 0.5 * W;
            p.box(cx - s, 0.04 * H + j, 2 * s, 1);
        }
        break;
    }
    case Shape::beast:
        p.ell(cx, 0.6 * H, 0.38 * W, 0.22 * H);
        p.ell(0.78 * W, 0.32 * H, 0.16 * W, 0.14 * H);
        p.box(0.2 * W, 0.7 * H, 3, 0.3 * H);
        p.box(0.7 * W, 0.7 * H, 3, 0.3 * H);
        p.ell(0.14 * W, 0.42 * H, 0.1 * W, 0.16 * H);
        break;
    case Shape::dragon: {
        p.box(0.12 * W, 0.86 * H, 0.76 * W, 0.14 * H);
        p.ell(0.46 * W, 0.66 * H, 0.3 * W, 0.16 * H);
        for (int k = 0; k <= 5; ++k)
            p.ell((0.62 + 0.028 * k) * W, (0.56 - 0.072 * k) * H, 0.07 * W, 0.06 * H);
        p.ell(0.8 * W, 0.16 * H, 0.12 * W, 0.07 * H);
        p.box(0.86 * W, 0.15 * H, 0.12 * W, 0.04 * H);
        const double c = 0.36 * H;
        for (int j = 0; j < int(c); ++j)
            p.box(0.14 * W + (1 - j / c) * 0.3 * W, 0.18 * H + j, (j / c) * 0.3 * W + 2, 1);
        for (int k = 0; k <= 6; ++k)
            p.ell((0.2 - 0.02 * k) * W, (0.72 + k / 60.0) * H, 0.05 * W, 0.04 * H);
        p.box(0.3 * W, 0.74 * H, 3, 0.12 * H);
        p.box(0.62 * W, 0.74 * H, 3, 0.12 * H);
        break;
    }
    case Shape::tree:
        p.ell(cx, 0.4 * H, 0.42 * W, 0.36 * H);
        p.box(cx - 1.5, 0.6 * H, 3, 0.4 * H);
        break;
    case Shape::ship: {
        const double g = 0.38 * H;
        for (int i = 0; i < int(g); ++i)
            p.box(0.04 * W + 0.12 * W * (i / g), 0.6 * H + i, (0.92 - 0.24 * (i / g)) * W, 1);
        p.box(cx - 1, 0.06 * H, 3, 0.56 * H);
        for (int i = 0; i < int(0.36 * H); ++i)
            p.box(cx + 2, 0.1 * H + i, (1 - i / (0.5 * H)) * 0.3 * W, 1);
        break;
    }
    case Shape::blob:
        p.ell(cx, 0.55 * H, 0.44 * W, 0.42 * H);
        break;
    }
    return m;
}

// A translucent silhouette. The description also helps choose its shape, whereas stub goes by the
// name alone.
PropArt CustomPropStore::placeholder(const LayoutPlan::CustomProp& prop, const Palette& palette)
{
    const auto [w, h] = prop.artSize();
    auto canvas = std::make_shared<Canvas>(w + 2, h + 8);
    Mask m = mask(shape(prop.name + " " + prop.description), w, h);
    const RGBA c = palette.stoneLight.mix(palette.grassLight, 0.35);
    for (int i = 0; i < h; ++i) {
        for (int j = 0; j < w; ++j) {
            if (!m.at(j, i))
                continue;
            // Cells with no filled neighbor above or to the left form the stronger edge, at alpha
            // 120. Inside, every second cell is skipped like a chessboard and the rest get alpha
            // 70.
            bool inner = i > 0 && j > 0 && m.at(j, i - 1) && m.at(j - 1, i);
            if (inner && (i + j) % 2 == 1)
                continue;
            canvas->set(j + 1, i + 8, { c.r, c.g, c.b, std::uint8_t(inner ? 70 : 120) });
        }
    }
    // The mask starts at column 1 and row 8, so the foot is at the middle column plus 1 and on the
    // last row, h + 7.
    return plainArt(std::move(canvas), 1 + w / 2, h + 7, { 2, 0, 0.42 * w, shadowRy(w) }, { 0.5 * w, 4 });
}

// An opaque figure, shaded as if lit from the upper left. The seed affects just the speckle, not
// the shape or the base color.
PropArt CustomPropStore::stub(const LayoutPlan::CustomProp& prop, const Palette& palette, std::int64_t seed)
{
    const auto [w, h] = prop.artSize();
    const Shape s = shape(prop.name);
    const std::string text = Text::lowercased(prop.name) + " " + Text::lowercased(prop.description);
    const RGBA base = stubBase(s, text, palette);
    const RGBA light = base.mix({ 255, 244, 214, 255 }, 0.3);
    const RGBA dark = RGBA { RGBA::channel(base.r * 0.7), RGBA::channel(base.g * 0.7), RGBA::channel(base.b * 0.7), base.a }.mix(palette.shadowInk, 0.15);
    const RGBA mid = base.mix(dark, 0.45);
    Mask m = mask(s, w, h);
    // One spare pixel on each side leaves room for the outline.
    auto canvas = std::make_shared<Canvas>(w + 2, h + 2);
    for (int i = 0; i < h; ++i) {
        for (int j = 0; j < w; ++j) {
            if (!m.at(j, i))
                continue;
            bool lit = i == 0 || j == 0 || !m.at(j, i - 1) || !m.at(j - 1, i);
            RGBA tone;
            // The order of the tests keeps the lookups within the mask: the last row and last
            // column are caught here, before the cell to the right is read further down. A bottom
            // cell is dark unless it is also on the lit edge.
            if (i == h - 1 || !m.at(j, i + 1) || j == w - 1)
                tone = lit ? light : dark;
            else if (lit)
                tone = light;
            else if (m.at(j + 1, i))
                tone = j > 6 * w / 10 ? mid : base;
            else
                tone = dark;
            // The hash depends on position and seed, so the slightly darker specks stay in place
            // when the art is drawn again.
            if (Noise::hash(j, i, seed) < 0.06)
                tone = tone.scaled(0.92);
            canvas->set(j + 1, i + 1, tone);
        }
    }
    if (s == Shape::bird) {
        // Follows the head ellipse of the bird mask at 0.7 W and 0.14 H: w = 20 and h = 30 give F
        // = 14 and E = 4, next to the head's middle at (14, 4.2).
        const int F = w / 2 + w / 5, E = int(0.14 * h);
        canvas->set(F + 4, E + 1, { 42, 42, 42, 255 });
        canvas->set(F + 5, E + 2, { 42, 42, 42, 255 });
        canvas->set(F + 2, E, { 26, 26, 26, 255 });
    } else if (s == Shape::castle || s == Shape::house) {
        for (auto [x, y] : { std::pair { w / 2 + 1, h - 5 }, { w / 2 + 1, h - 4 }, { w / 2 + 2, h - 5 }, { w / 2 + 2, h - 4 } })
            canvas->set(x, y, palette.glass);
    }
    // Drawn after the pixels are set, so it follows the finished figure.
    canvas->outline(palette.outline);
    // Birds get a blocker of zero size, so they take up no ground.
    PropArt::Blocker blocker = s == Shape::bird ? PropArt::Blocker { 0, 0 } : PropArt::Blocker { 0.6 * w, 5 };
    return plainArt(std::move(canvas), w / 2 + 1, h, { 3, 0, 0.42 * w, shadowRy(w) }, blocker);
}

PropArt CustomPropStore::empty()
{
    // One blank pixel instead of a null canvas, because the transforms below read the canvas
    // without a check.
    return plainArt(std::make_shared<Canvas>(1, 1), 0, 0, { 0, 0, 0, 0 }, { 0, 0 });
}

PropArt CustomPropStore::upscaled(const PropArt& art, const LayoutPlan::CustomProp& prop)
{
    const int th = prop.artSize().height;
    const int ch = art.canvas->height();
    // Whole multiples keep the pixels square. A target height of 48 over a canvas of 20 gives 2;
    // larger ratios are capped at 3, and art already tall enough gives 1. The test on ch prevents
    // a division by zero.
    const int f = ch >= 2 ? th / ch : th;
    const int s = f > 2 ? 3 : f == 2 ? 2
                                     : 1;
    // Returned as it is, animation included. The enlarged copy below doesn't carry the animation,
    // whose frames have the old size.
    if (s == 1)
        return art;
    const Canvas& source = *art.canvas;
    auto canvas = std::make_shared<Canvas>(s * source.width(), s * source.height());
    for (int y = 0; y < source.height(); ++y) {
        for (int x = 0; x < source.width(); ++x) {
            RGBA p = source.get(x, y);
            if (p.a > 0)
                canvas->rect(s * x, s * y, s, s, p);
        }
    }
    // The foot lands inside its enlarged block and on the block's lowest row: with s = 3, a foot
    // at (5, 9) moves to (16, 29).
    PropArt out(std::move(canvas), s * art.footX + 1, s * art.footY + s - 1,
        { s * art.shadow.dx, s * art.shadow.dy, s * art.shadow.rx, s * art.shadow.ry }, { s * art.blocker.w, s * art.blocker.h });
    for (PropArt::Point g : art.glow)
        out.glow.push_back({ s * g.x, s * g.y });
    out.sway = art.sway;
    out.customKey = art.customKey;
    out.isCustom = art.isCustom;
    return out;
}

PropArt CustomPropStore::flipped(const PropArt& art)
{
    auto canvas = std::make_shared<Canvas>(art.canvas->width(), art.canvas->height());
    canvas->draw(*art.canvas, 0, 0, true);
    // The foot column is mirrored, so in a canvas 10 wide column 3 becomes 6. The shadow offset
    // changes sign, while the blocker has no side and stays the same.
    PropArt out(std::move(canvas), art.canvas->width() - 1 - art.footX, art.footY, { -art.shadow.dx, art.shadow.dy, art.shadow.rx, art.shadow.ry }, art.blocker);
    out.sway = art.sway;
    out.customKey = art.customKey;
    out.isCustom = art.isCustom;
    return out;
}

PropArt CustomPropStore::wading(const PropArt& art, const Palette& palette)
{
    const Canvas& source = *art.canvas;
    // Four extra columns on each side give the ripple room beyond the art; the foot shifts by the
    // same four.
    auto canvas = std::make_shared<Canvas>(source.width() + 8, source.height());
    canvas->draw(source, 4, 0);
    const int fx = art.footX + 4;
    const RGBA sea = palette.sea;
    for (int y = std::max(0, art.footY - 2); y < canvas->height(); ++y) {
        for (int x = 0; x < canvas->width(); ++x) {
            // Recolors just the pixels that exist, from two rows above the foot down, so the
            // submerged part keeps its outline and the surroundings stay clear.
            if (canvas->get(x, y).a > 0)
                canvas->set(x, y, { sea.r, sea.g, sea.b, 200 });
        }
    }
    const RGBA ripple = palette.seaLight.mix({ 255, 255, 255, 255 }, 0.4);
    for (int x = fx - 7; x <= fx + 7; ++x) {
        // Skips every third pixel to break up the line. It is drawn after the recoloring, which
        // would otherwise cover it.
        if ((x + art.footY) % 3 != 0)
            canvas->set(x, art.footY - 2, ripple);
    }
    PropArt out(std::move(canvas), fx, art.footY, { 0, 0, 1, 1 }, { 0, 0 });
    out.sway = art.sway;
    // The suffix gives the wading art a key of its own, distinct from the dry one.
    if (art.customKey)
        out.customKey = *art.customKey + "|wade";
    out.isCustom = art.isCustom;
    return out;
}

}
