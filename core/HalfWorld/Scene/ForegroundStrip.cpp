/*
 * Composes the foreground strip: it picks a style from the judged world, then scatters a few
 * elements of that style along the ground line. The ground theme decides first, then sea or
 * tropical light, then the building kind. strip seeds a generator from the world, sets shade and
 * glow, lays a railing if the style has one, fixes the anchors and hands them to recipe one by
 * one. Because that single generator feeds every step, adding, dropping or reordering a draw
 * changes whatever is painted after it.
 */
#include "core/HalfWorld/Scene/ForegroundStrip.h"

#include "core/HalfWorld/Buildings/Greenery.h"
#include "core/HalfWorld/Buildings/HouseCulture.h"
#include "core/HalfWorld/Foundation/WorldSpec.h"
#include "core/HalfWorld/Judgement/WorldPaintContext.h"
#include "core/HalfWorld/Scene/Foreground.h"
#include "core/HalfWorld/Scene/ForegroundPainters.h"

#include <cmath>
#include <vector>

namespace dioravel::ForegroundHD {

namespace {

using namespace Painters;

constexpr std::uint64_t seedOffset = 5151;
constexpr RGBA volcanicGlow { 255, 138, 58, 255 };
constexpr RGBA nightGlow { 154, 176, 216, 255 };
constexpr RGBA gloomGlow { 184, 224, 184, 255 };
constexpr RGBA dayGlow { 255, 216, 144, 255 };
constexpr int planterWidth = 34;
constexpr int planterDepth = 12;
constexpr int hedgeRaise = 8;

// Turns any ramp type into a vector, so branches with different ramp types can assign to one
// variable; a factor of 1 is used for just that.
template<typename Ramp>
std::vector<RGBA> scaled(const Ramp& ramp, double f)
{
    std::vector<RGBA> out;
    for (RGBA c : ramp)
        out.push_back(c.scaled(f));
    return out;
}

// Holds what the recipes share during one call of strip. The canvas, generator and paint context
// are borrowed and must outlive it.
struct Painting {
    Canvas& canvas;
    SeededRNG& rng;
    Style style;
    double shade;
    RGBA glow;
    const PaintContext& paint;

    int W() const { return canvas.width(); }
    int H() const { return canvas.height(); }

    // Runs over 0.3 to 0.45 of the width from a random start, wrapping past the right edge. With H
    // = 40 the rail is 22 high: four rows of handrail, balusters in rows 4 to 17 and a four-row
    // base.
    void railing()
    {
        const RGBA base = style == Style::stoneRail ? paint.palette.stoneLight.mix({ 200, 188, 164, 255 }, 0.3)
                                                    : paint.palette.banner.mix({ 138, 42, 34, 255 }, 0.4);
        const auto r = scaled(Houses::ramp(base, 6), shade + 0.08);
        const int railH = int(H() * 0.55); // truncated
        const int top = H() - railH;
        const int start = int(rng.realThrough(0, W()));
        const int length = int(rng.realThrough(0.3, 0.45) * W());
        for (int i = 0; i < length; ++i) {
            const int c = (start + i) % W();
            const int m = i % 7;
            const double d = std::abs(m - 3);
            const RGBA column = d < 0.6 ? r[4] : (m < 3 ? r[3] : r[1]);
            put(canvas, c, top, r[5]);
            for (int y = top + 1; y < H(); ++y) {
                const int row = y - top;
                if (row <= 2)
                    put(canvas, c, y, r[3]);
                else if (row == 3)
                    put(canvas, c, y, r[1]);
                else if (row > railH - 5)
                    put(canvas, c, y, r[2]);
                else if (1 + 1.2 * std::sin(double(row - 4) / std::max(railH - 9, 1) * std::numbers::pi) >= d)
                    put(canvas, c, y, column);
            }
        }
    }

    // The one value p decides both leaf colour and stone: a lacquerRail bush turns red below 0.3
    // and a stone appears above 0.7, so a red bush never has a stone beside it.
    void leafyBush(double x, double p)
    {
        std::vector<RGBA> ramp;
        if (style == Style::lacquerRail && p < 0.3)
            ramp = scaled(Houses::ramp({ 184, 64, 46, 255 }, 6), 1);
        else if (style == Style::autumn)
            ramp = scaled(Houses::ramp(p < 0.5 ? RGBA { 200, 100, 42, 255 } : RGBA { 184, 144, 46, 255 }, 6), 1);
        else
            ramp = scaled(Greenery::leafRamp(paint), 1);
        const double size = rng.realThrough(14, 26);
        bush(canvas, x, size, H(), scaled(ramp, shade), glow, rng, false, paint);
        if (p > 0.7) {
            const double offset = rng.realThrough(18, 30);
            const double stone = rng.realThrough(6, 10);
            rock(canvas, x + offset, stone, H(), paint.palette.stone, shade, glow, false, paint);
        }
    }

    void planter(double x)
    {
        const auto r = scaled(Houses::ramp({ 138, 138, 144, 255 }, 6), shade);
        for (int y = H() - planterDepth; y < H(); ++y) {
            for (int k = 0; k < planterWidth; ++k)
                put(canvas, int(x) - planterWidth / 2 + k, y, y == H() - planterDepth ? r[5] : (k < 3 ? r[4] : r[2]));
        }
        // The hedge stands on a line four rows below the box's top edge and is painted after it,
        // so its lower leaves cover the rim.
        bush(canvas, x, 13, H() - hedgeRaise, scaled(Greenery::leafRamp(paint), shade), glow, rng, false, paint);
    }

    // Paints one element at x, with p from 0 to 1 choosing the variant. Draws are stored in locals
    // before the painter call because C++ does not fix the order in which function arguments are
    // evaluated.
    void recipe(double x, double p)
    {
        switch (style) {
        case Style::meadow:
        case Style::stoneRail:
        case Style::lacquerRail:
        case Style::autumn:
            return leafyBush(x, p);
        case Style::planters:
            return planter(x);
        case Style::desert: {
            const double size = rng.realThrough(12, 22);
            rock(canvas, x, size, H(), { 184, 134, 90, 255 }, shade + 0.06, glow, false, paint);
            if (p > 0.5) {
                const double offset = rng.realThrough(-24, 24);
                dryGrass(canvas, x + offset, H(), shade, rng);
            }
            return;
        }
        case Style::snow: {
            const double size = rng.realThrough(10, 18);
            rock(canvas, x, size, H(), paint.palette.stone, shade, glow, true, paint);
            if (p > 0.5) {
                const double offset = rng.realThrough(16, 30);
                const double bushSize = rng.realThrough(10, 16);
                std::vector<RGBA> ramp = scaled(paint.palette.needles, shade);
                // Appended without shade, this becomes the ramp's last entry and so the bush's
                // brightest level.
                ramp.push_back(paint.palette.needles[3]);
                bush(canvas, x + offset, bushSize, H(), ramp, glow, rng, true, paint);
            }
            return;
        }
        case Style::swamp:
            if (p < 0.45)
                return reeds(canvas, x, H(), shade, rng, paint);
            // Reeds take p below 0.45, so 0.6 gives a dead branch and 0.9 falls through to the
            // darker bush.
            if (p < 0.8)
                return deadBranch(canvas, x, H(), shade, rng);
            {
                const double size = rng.realThrough(12, 18);
                bush(canvas, x, size, H(), scaled(Greenery::leafRamp(paint), 0.8 * shade), glow, rng, false, paint);
            }
            return;
        case Style::volcanic: {
            const double size = rng.realThrough(12, 24);
            rock(canvas, x, size, H(), { 58, 50, 48, 255 }, shade + 0.1, glow, false, paint);
            return;
        }
        case Style::candy:
            return candy(canvas, x, H(), shade, rng);
        case Style::shore:
            if (p < 0.5)
                return frond(canvas, x, H(), shade, glow, rng, paint);
            {
                const double size = rng.realThrough(10, 18);
                rock(canvas, x, size, H(), paint.palette.stone, shade, glow, false, paint);
            }
            return;
        case Style::bamboo:
            return bamboo(canvas, x, H(), shade, rng, paint);
        }
    }
};

Style byKind(Foreground::Kind kind)
{
    switch (kind) {
    case Foreground::Kind::town:
        return Style::stoneRail;
    case Foreground::Kind::city:
        return Style::planters;
    case Foreground::Kind::eastern:
        return Style::lacquerRail;
    case Foreground::Kind::adobe:
        return Style::desert;
    case Foreground::Kind::snow:
        return Style::snow;
    case Foreground::Kind::gloom:
        return Style::swamp;
    case Foreground::Kind::rural:
        break;
    }
    return Style::meadow;
}

}

// The order of the tests is the priority: a snow ground beside the sea stays snow, and only
// rockyCoast and plain let liquid, light or buildings decide.
Style style(const WorldSpec& spec, const WorldJudgement& judgement)
{
    switch (judgement.ground) {
    case GroundTheme::candy:
        return Style::candy;
    case GroundTheme::volcanic:
        return Style::volcanic;
    case GroundTheme::autumn:
        return Style::autumn;
    case GroundTheme::bamboo:
        return Style::bamboo;
    case GroundTheme::swamp:
        return Style::swamp;
    case GroundTheme::desert:
        return Style::desert;
    case GroundTheme::snow:
        return Style::snow;
    case GroundTheme::rockyCoast:
    case GroundTheme::plain:
        break;
    }
    if (judgement.liquid == Liquids::Kind::sea)
        return Style::shore;
    if (judgement.light == LightKind::tropical)
        return Style::shore;
    return byKind(Foreground::kind(spec, judgement));
}

Canvas strip(int width, int height, const WorldSpec& spec, const WorldPaintContext& paint)
{
    return strip(width, height, spec, paint.judgement.light, style(spec, paint.judgement), paint);
}

Canvas strip(int width, int height, const WorldSpec& spec, LightKind mood, Style chosen, const PaintContext& paint)
{
    // The width is at least 1 because the railing takes remainders by it; a height of 0 simply
    // leaves no rows to paint.
    Canvas canvas(std::max(width, 1), std::max(height, 0));
    SeededRNG rng(spec.seed + seedOffset); // wraps
    const double shade = mood == LightKind::night ? 0.5 : 0.68;
    RGBA glow = dayGlow;
    // Tested before the mood, so volcanic ground keeps its orange glow at night.
    if (chosen == Style::volcanic)
        glow = volcanicGlow;
    else if (mood == LightKind::night)
        glow = nightGlow;
    else if (mood == LightKind::gloom)
        glow = gloomGlow;
    Painting painting { canvas, rng, chosen, shade, glow, paint };
    // The railing goes down first so that the elements overlap it. Its draws come from the same
    // generator, so styles with a rail place their elements differently for the same seed.
    if (chosen == Style::stoneRail || chosen == Style::lacquerRail)
        painting.railing();
    const int n = chosen == Style::planters ? 2 : int(rng.realThrough(3, 5));
    std::vector<double> anchors;
    // Each anchor falls in the middle 70 percent of its own slot, which spreads the elements out:
    // with n = 4 and width 400, a draw of 0.5 puts i = 1 at 150. They are fixed before painting
    // starts, so the draws inside an element cannot move the others.
    for (int i = 0; i < n; ++i)
        anchors.push_back((i + rng.realThrough(0.15, 0.85)) / n * canvas.width());
    for (double x : anchors) {
        // Drawn for each anchor even where the style ignores it, as planters do.
        const double p = rng.realThrough(0, 1);
        painting.recipe(x, p);
    }
    return canvas;
}

}
