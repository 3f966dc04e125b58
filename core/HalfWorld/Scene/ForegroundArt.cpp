/*
 * Paints the props that dress terraces, stairs and streets: balustrades, cheek walls and lamp
 * posts. The kind or metal picks a base colour, which becomes a six-step ramp running from dark at
 * the low indices to light at r[5], and the helpers lay those steps down as columns or bands. Snow
 * caps go on after the body, and the wall and the hand-painted lamp get their outline last. Lamps
 * also read the world's light, which decides their pane colours and glow.
 */
#include "core/HalfWorld/Scene/Foreground.h"

#include "core/HalfWorld/Buildings/Features.h"
#include "core/HalfWorld/Buildings/HouseCulture.h"
#include "core/HalfWorld/Foundation/Props.h"

#include <cmath>
#include <numbers>

namespace dioravel::Foreground {

namespace {

constexpr int shades = 6;
constexpr int balustradeHeight = 14;
constexpr int postSpacing = 32;
constexpr int cheekWidth = 6;
constexpr RGBA stoneTint { 200, 188, 164, 255 };
constexpr RGBA lacquerTint { 154, 46, 38, 255 };
constexpr RGBA ironBase { 58, 58, 68, 255 };
constexpr RGBA wallOutline { 42, 36, 32, 255 };
constexpr RGBA lampOutline { 24, 22, 28, 255 };
constexpr RGBA brassBase { 138, 100, 48, 255 };
constexpr RGBA lampIron { 48, 48, 58, 255 };

// City has no colour of its own here, so a city cheek wall comes out in tinted stone; only the
// balustrade switches to iron.
Houses::Ramp stoneRamp(Kind kind, const Palette& palette)
{
    if (kind == Kind::eastern)
        return Houses::ramp(palette.banner.mix(lacquerTint, 0.4), shades);
    return Houses::ramp(palette.stoneLight.mix(stoneTint, 0.25), shades);
}

// Balusters repeat every five columns between a three-row top rail and a two-row base. The sine
// bulges them: at y = 3 the limit is 0.7, so just the centre column is painted, while at y = 6 it
// is about 1.58 and the columns on either side join in. It peaks below 2, so the outer two columns
// of a repeat stay open.
void stoneColumn(Canvas& canvas, int x, const Houses::Ramp& r)
{
    canvas.set(x, 0, r[5]);
    canvas.set(x, 1, r[4]);
    canvas.set(x, 2, r[1]);
    const int m = x % 5;
    const double d = std::abs(m - 2);
    for (int y = 3; y <= 10; ++y) {
        if (d <= 0.7 + 0.9 * std::sin(std::numbers::pi * (y - 3) / 7))
            canvas.set(x, y, d < 0.6 ? r[4] : (m < 2 ? r[3] : r[1]));
    }
    canvas.set(x, 11, r[4]);
    canvas.set(x, 12, r[2]);
}

void ironColumn(Canvas& canvas, int x, const Houses::Ramp& i)
{
    canvas.set(x, 3, i[4]);
    canvas.set(x, 4, i[2]);
    const bool bar = x % 5 == 2;
    for (int y = 5; y <= 12; ++y) {
        if (bar)
            canvas.set(x, y, i[3]);
        else if (y >= 11)
            canvas.set(x, y, i[1]);
    }
}

// Fill, light left edge, dark right edge, light top row, dark bottom row.
void band(Canvas& canvas, int top, int bottom, const Houses::Ramp& r)
{
    canvas.rect(0, top, cheekWidth, bottom - top + 1, r[3]);
    canvas.vline(0, top, bottom - top + 1, r[5]);
    canvas.vline(cheekWidth - 1, top, bottom - top + 1, r[1]);
    canvas.hline(0, top, cheekWidth, r[5]);
    canvas.hline(0, bottom, cheekWidth, r[1]);
}

bool lampsLit(LightKind light)
{
    switch (light) {
    case LightKind::night:
    case LightKind::gloom:
    case LightKind::snow:
    case LightKind::dusk:
    case LightKind::dawn:
        return true;
    default:
        return false;
    }
}

}

PropArt balustrade(int width, Kind kind, const PaintContext& paint)
{
    auto canvas = std::make_shared<Canvas>(width, balustradeHeight);
    const Houses::Ramp r = stoneRamp(kind, paint.palette);
    const Houses::Ramp i = Houses::ramp(ironBase, shades);
    for (int x = 0; x < width; ++x) {
        if (kind == Kind::city) {
            ironColumn(*canvas, x, i);
            continue;
        }
        stoneColumn(*canvas, x, r);
        // The second test ends the last post on the right edge: a width of 60 gets posts at 0, 32
        // and 56.
        if (x % postSpacing == 0 || x == width - 4) {
            const RGBA post[] = { r[5], r[3], r[3], r[1] };
            for (int k = 0; k < 4; ++k)
                canvas->vline(x + k, 0, balustradeHeight, post[k]);
        }
    }
    Props::snowCap(*canvas, 2, paint);
    return PropArt(std::move(canvas), width / 2, 12, { 0, 0, 0, 0 }, { 0, 0 });
}

PropArt cheekWall(int height, Kind kind, const PaintContext& paint)
{
    auto canvas = std::make_shared<Canvas>(cheekWidth, height + 10);
    const Houses::Ramp r = stoneRamp(kind, paint.palette);
    for (int y = 0; y <= height + 7; ++y) {
        if ((y + 2) % 6 == 0) {
            canvas->hline(0, y, cheekWidth, r[2]);
            continue;
        }
        canvas->set(0, y, r[5]);
        canvas->hline(1, y, 4, r[3]);
        canvas->set(5, y, r[1]);
    }
    // The bands come after the courses and hide the joints beneath them: with height 20 they cover
    // rows 0 to 8 and 18 to 27, leaving joints at 10 and 16.
    band(*canvas, 0, 8, r);
    band(*canvas, height - 2, height + 7, r);
    Props::snowCap(*canvas, 2, paint);
    canvas->outline(wallOutline);
    return PropArt(std::move(canvas), 3, height + 8, { 2, 0, 3, 2 }, { 0, 0 });
}

PropArt lampPost(bool city, bool brass, const WorldPaintContext& paint)
{
    if (city)
        return Features::streetlamp(paint);
    auto canvas = std::make_shared<Canvas>(14, 40);
    Canvas& c = *canvas;
    const Houses::Ramp r = Houses::ramp(brass ? brassBase : lampIron, shades);
    const bool lit = lampsLit(paint.judgement.light);
    c.rect(5, 12, 3, 25, r[2]);
    c.vline(5, 12, 25, r[4]);
    c.rect(3, 34, 7, 3, r[2]);
    c.hline(3, 34, 7, r[4]);
    c.rect(4, 31, 5, 3, r[3]);
    c.hline(4, 12, 5, r[3]);
    c.rect(3, 1, 7, 2, r[2]);
    c.set(6, 0, r[4]);
    c.rect(3, 3, 7, 7, r[1]);
    c.rect(4, 4, 2, 5, lit ? RGBA { 255, 244, 204, 255 } : RGBA { 184, 192, 176, 255 });
    c.rect(7, 4, 2, 5, lit ? RGBA { 255, 220, 134, 255 } : RGBA { 138, 148, 136, 255 });
    c.rect(3, 10, 7, 2, r[2]);
    Props::snowCap(c, 1, paint);
    c.outline(lampOutline);
    PropArt art(std::move(canvas), 6, 36, { 6, 0, 5, 2 }, { 3, 2 });
    // (6, 6) lies between the two panes, halfway down them.
    if (lit)
        art.glow = { { 6, 6 } };
    return art;
}

}
