/*
 * Builds the two tall props, a castle tower and a cluster of ice spires, both from upright
 * cylinders crowned with cones. The model functions describe the solids and a paint step for
 * doors, windows and highlights. The drawing functions finish the model with a shared blocker
 * factor and then set one light point, which is a fixed pixel chosen to match the painted details.
 */
#include "core/HalfWorld/Props/PropDraw.h"
#include "core/HalfWorld/Props/Recipes/Fantasy.h"
#include "core/Primitives/Canvas.h"

#include <cmath>
#include <numbers>

namespace dioravel::PropLibrary {

namespace {

using Tex = PropMat::Tex;

constexpr double towerBlockerFactor = 0.8;

constexpr RGBA slateBlue { 58, 74, 138, 255 };
constexpr double oddRoofMix = 0.6;
constexpr RGBA window { 42, 36, 40, 255 };
constexpr RGBA windowLight { 232, 192, 112, 255 };
constexpr RGBA doorColour { 58, 42, 36, 255 };
constexpr PropArt::Point castleWindows[] = { { 18, 46 }, { 18, 64 } };
// The lit pixel of the first window, at its corner plus (1, 1). Only this window gives light,
// though both are painted with a lit pixel.
constexpr PropArt::Point castleLight { 19, 47 };
constexpr int merlons = 7;

constexpr RGBA iceTint { 191, 230, 246, 255 };
constexpr RGBA deepIceTint { 122, 176, 216, 255 };
constexpr RGBA iceOutline { 58, 106, 138, 255 };
constexpr RGBA deepIceOutline { 42, 80, 112, 255 };
constexpr RGBA cave { 42, 74, 106, 255 };
constexpr RGBA streak { 154, 216, 248, 255 };
constexpr RGBA glint { 255, 255, 255, 255 };
constexpr RGBA highlight { 244, 252, 255, 255 };
constexpr RGBA sideHighlight { 232, 246, 255, 255 };
constexpr PropArt::Point streaks[] = { { 27, 40 }, { 27, 56 }, { 13, 56 }, { 41, 52 } };
// Lies inside the first streak, which covers columns 27 to 28 and rows 40 to 44.
constexpr PropArt::Point iceLight { 28, 42 };

// One ice spire. The cone's depth z0 is given apart from the cylinder's z, and deep selects the
// darker ice.
struct Spire {
    double cx;
    double top, base, r, z; // the cylinder
    double apex, coneBase, z0; // the cone crowning it, 1.2 wider than the cylinder
    bool deep;
};

constexpr Spire spires[] = {
    { 28, 42, 88.8, 8, 0, 2, 43.49999999999999, 0.5, false },
    { 14, 59, 89.6, 6, 3, 32, 60, 3.5, true },
    { 42, 56, 89.6, 6, 3, 26, 56.699999999999996, 3.5, true },
    { 6, 74, 91.4, 4, 6, 59, 75.3, 6.5, false },
    { 50, 72, 91.4, 4, 6, 55, 73.1, 6.5, false },
};

PropMat iceMaterial(const Palette& pal, RGBA colour, RGBA outline)
{
    // Filled in directly because ice carries its own outline colour, which the two callers choose
    // to suit the light or deep shade.
    return PropMat { .ramp = PropMat::rampFor(colour, pal), .tex = Tex::crystal, .outline = outline, .alt = std::nullopt, .flat = false };
}

}

Sculpted castleTowerModel(const Draw& draw)
{
    const Palette& pal = draw.pal;
    Sculpted out = emptyModel(40, 96);
    Sculpt& m = *out.model;
    int masonry = standardMat(m, pal, pal.stoneLight, Tex::masonry);
    int stone = standardMat(m, pal, pal.stoneTop, Tex::stone);
    // Odd seeds pull the roof towards slate blue; for even ones the weight is 0 and the banner
    // colour stays.
    int roof = standardMat(m, pal, pal.banner.mix(slateBlue, (draw.seed & 1) ? oddRoofMix : 0), Tex::scales);

    m.cyl(20, 34, 88, 12, 0, masonry, std::nullopt, 0.42, false);
    m.cyl(20, 30, 36, 14, 1, masonry, stone, 0.35, true);
    for (int j = 0; j < merlons; ++j) {
        // Spreads the merlons over the front half of the rim, the 6 being merlons - 1. The ends (j
        // = 0 and 6) are centred on x = 7.5 and 32.5 at row 28 and depth 4; the middle one (j = 3)
        // is at x = 20, row 32 and depth 9, so the nearest hangs lowest and covers its neighbours.
        double a = (double(j) / 6) * std::numbers::pi;
        m.box((std::cos(a) * -12.5 + 20) - 1.8, std::sin(a) * 4 + 28, 3.6, 4, 2, std::sin(a) * 5 + 4, masonry, stone);
    }
    cone(m, 20, 4, 30, 13, 4.55, 0, roof);
    int pole = standardMat(m, pal, pal.woodDark, Tex::smooth);
    // Runs from above the canvas down past the roof's tip at row 4. The pennant is painted from
    // column 21, right beside it.
    m.limb(20, -2, 2, 20, 6, 2, 0.5, 0.5, pole);

    RGBA pennant = pal.banner;
    RGBA doorLine = pal.woodDark;
    out.paint = [pennant, doorLine](Canvas& canvas) {
        canvas.rect(21, 0, 6, 3, pennant);
        canvas.set(26, 3, pennant);
        for (PropArt::Point w : castleWindows) {
            storeBlock(canvas, w.x, w.y, 4, 7, window);
            // Two pixels over the middle columns round off the window's head.
            storePixel(canvas, w.x + 1, w.y - 1, window);
            storePixel(canvas, w.x + 2, w.y - 1, window);
            storePixel(canvas, w.x + 1, w.y + 1, windowLight);
        }
        // The door ends on row 87, just above the shaft's base at 88, and the narrower row on top
        // rounds it. The centre line comes last or the door would cover it.
        storeBlock(canvas, 16, 78, 8, 10, doorColour);
        storeBlock(canvas, 17, 77, 6, 1, doorColour);
        canvas.vline(20, 78, 10, doorLine);
    };
    return out;
}

PropArt castleTower(Draw& draw)
{
    Sculpted sculpted = castleTowerModel(draw);
    PropArt art = finished(sculpted, draw, towerBlockerFactor);
    art.glow = { castleLight };
    return art;
}

Sculpted iceSpireModel(const Draw& draw)
{
    const Palette& pal = draw.pal;
    Sculpted out = emptyModel(56, 96);
    Sculpt& m = *out.model;
    int ice = m.mat(iceMaterial(pal, pal.ice.mix(iceTint, 0.5), iceOutline));
    int deepIce = m.mat(iceMaterial(pal, pal.iceDeep.mix(deepIceTint, 0.5), deepIceOutline));

    for (const Spire& s : spires) {
        int material = s.deep ? deepIce : ice;
        m.cyl(s.cx, s.top, s.base, s.r, s.z, material, std::nullopt, 0.42, false);
        double R = s.r + 1.2;
        cone(m, s.cx, s.apex, s.coneBase, R, 0.4 * R, s.z0, material);
    }
    // A block of ice in front of the spires' feet, at depth 8 against their 0 to 6. The cave is
    // painted on it and ends on the block's last row, 91.
    m.box(10, 76, 36, 16, 4, 8, ice);

    out.paint = [](Canvas& canvas) {
        storeBlock(canvas, 24, 80, 8, 12, cave);
        storeBlock(canvas, 25, 79, 6, 1, cave);
        for (PropArt::Point p : streaks) {
            storeBlock(canvas, p.x, p.y, 2, 5, streak);
            // Must follow the streak, since it whitens that block's top left pixel.
            storePixel(canvas, p.x, p.y, glint);
        }
        storeBlock(canvas, 25, 10, 1, 50, highlight);
        storeBlock(canvas, 11, 40, 1, 30, sideHighlight);
    };
    return out;
}

PropArt iceSpire(Draw& draw)
{
    Sculpted sculpted = iceSpireModel(draw);
    PropArt art = finished(sculpted, draw, towerBlockerFactor);
    // Set on the finished art, as finished is not given a light point.
    art.glow = { iceLight };
    return art;
}

}
