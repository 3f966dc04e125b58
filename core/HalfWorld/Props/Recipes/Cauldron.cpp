/*
 * Builds an iron pot of glowing brew over a log fire. cauldronModel places the solids and leaves a
 * callback that paints the bubbles; cauldron finishes the model and then adds the light. The brew
 * takes the requested colour when there is one, and green otherwise.
 */
#include "core/HalfWorld/Props/PropDraw.h"
#include "core/HalfWorld/Props/Recipes/Fantasy.h"
#include "core/Primitives/Canvas.h"

namespace dioravel::PropLibrary {

namespace {

using Tex = PropMat::Tex;
using Point = Sculpt::Point;

constexpr RGBA iron { 58, 56, 66, 255 };
constexpr RGBA greenBrew { 122, 224, 90, 255 };
constexpr RGBA flameColour { 240, 138, 42, 255 };
constexpr RGBA bubble { 200, 240, 160, 255 };
constexpr RGBA bubbleShade { 154, 224, 112, 160 };
constexpr Point flame[] = { { 9, 27 }, { 11, 21 }, { 14, 24 }, { 16, 19 }, { 19, 23 }, { 21, 27 } };
constexpr PropArt::Point bubbles[] = { { 11, 7 }, { 17, 5 }, { 14, 2 } };
// Matches the centre given to the pot's cylinder in cauldronModel; move both together.
constexpr PropArt::Point cauldronLight { 15, 9 };

}

Sculpted cauldronModel(const Draw& draw)
{
    const Palette& pal = draw.pal;
    Sculpted out = emptyModel(30, 30);
    Sculpt& m = *out.model;
    int ironMat = standardMat(m, pal, iron, Tex::metal);
    int brew = glowMat(m, requestColour(draw).value_or(greenBrew));
    int logs = standardMat(m, pal, pal.wood, Tex::bark);
    int flameMat = glowMat(m, flameColour);

    // The logs slope in opposite directions, so they cross under the pot.
    m.limb(6, 27, 2, 24, 25, 2, 1.4, 1.4, logs);
    m.limb(8, 25, 1, 23, 28, 1, 1.4, 1.4, logs);
    m.poly(flame, 3, 0, 0, 1, flameMat);
    m.ball(15, 15, 2, 11, 9, 8, ironMat, 10, 1e9);
    m.cyl(15, 9, 11, 10, 3, ironMat, brew, 0.32, true);
    // The two feet mirror each other about the pot's centre, x = 15.
    m.limb(6, 22, 4, 5, 26, 4, 1.2, 1.0, ironMat);
    m.limb(24, 22, 4, 25, 26, 4, 1.2, 1.0, ironMat);

    // The bubbles stay green whatever the brew.
    out.paint = [](Canvas& canvas) {
        for (PropArt::Point p : bubbles) {
            storePixel(canvas, p.x, p.y, bubble);
            // Each bubble is two pixels wide, with its translucent shade on the right: (11,7) and
            // (12,7).
            canvas.set(p.x + 1, p.y, bubbleShade);
        }
    };
    return out;
}

PropArt cauldron(Draw& draw)
{
    Sculpted sculpted = cauldronModel(draw);
    PropArt art = finished(sculpted, draw);
    // Set after finishing because finished creates the art that carries the light.
    art.glow = { cauldronLight };
    return art;
}

}
