/*
 * Builds a giant mushroom with a door in its stem and two small mushrooms near its foot.
 * giantMushroomModel registers the materials, places shapes that refer to them by index, and
 * leaves a paint step for the door. giantMushroom then hands the result to finished with its own
 * blocker factor.
 */
#include "core/HalfWorld/Props/PropDraw.h"
#include "core/HalfWorld/Props/Recipes/Fantasy.h"
#include "core/Primitives/Canvas.h"

namespace dioravel::PropLibrary {

namespace {

using Tex = PropMat::Tex;

constexpr RGBA purple { 122, 96, 200, 255 };
constexpr RGBA red { 208, 74, 56, 255 };
constexpr RGBA spot { 244, 238, 224, 255 };
constexpr RGBA stem { 237, 226, 204, 255 };
constexpr RGBA gills { 200, 180, 154, 255 };
constexpr RGBA doorFrame { 90, 64, 48, 255 };
constexpr RGBA door { 42, 32, 36, 255 };
constexpr double mushroomBlockerFactor = 0.4;

struct SmallMushroom {
    double x, y, scale, z0, base;
};

constexpr SmallMushroom smallMushrooms[] = { { 9, 48, 1, 6, 54.2 }, { 43, 51, 0.75, 7, 55.4 } };

RGBA capColour(const Draw& draw)
{
    // A requested colour wins. Otherwise seeds 1 and 4 give purple and 0, 2 and 3 give red; -2 % 3
    // is -2, so a negative seed is always red.
    if (auto colour = requestColour(draw))
        return *colour;
    return draw.seed % 3 == 1 ? purple : red; // the remainder takes the seed's sign
}

}

Sculpted giantMushroomModel(const Draw& draw)
{
    const Palette& pal = draw.pal;
    Sculpted out = emptyModel(52, 58);
    Sculpt& m = *out.model;
    PropMat capMaterial = standardMaterial(pal, capColour(draw), Tex::spots);
    // The spot ramp has to be in place before m.mat registers the material.
    capMaterial.alt = PropMat::rampFor(spot, pal);
    int cap = m.mat(capMaterial);
    int stemMat = standardMat(m, pal, stem, Tex::cloth);
    int gillMat = standardMat(m, pal, gills, Tex::planks);

    m.cyl(26, 22, 52, 6.5, 0, stemMat, std::nullopt, 0.42, false);
    m.ball(26, 54, -1, 9, 3, 3, stemMat);
    m.ball(26, 22, -3, 21, 4.5, 3, gillMat);
    m.ball(26, 22, 4, 23, 18, 12, cap, -1e9, 22);
    for (SmallMushroom s : smallMushrooms) {
        m.cyl(s.x, s.y, s.base, 1.52 * s.scale, s.z0, stemMat, std::nullopt, 0.42, false);
        // Sizes follow the scale: at 0.75 the cap's radii are 3, 2.25 and 2.1.
        m.ball(s.x, s.y, s.z0 + 1, 4 * s.scale, 3 * s.scale, 2.8 * s.scale, cap, -1e9, s.y);
        m.ball(s.x, s.y + 0.4 * s.scale, s.z0, 3.6 * s.scale, s.scale, 0.8 * s.scale, stemMat);
    }

    RGBA knob = pal.emblem;
    // The painter outlives this call, so it holds the knob colour by value.
    out.paint = [knob](Canvas& canvas) {
        storeBlock(canvas, 24, 40, 5, 7, doorFrame);
        // Drawn over the frame, which stays visible at the left, right and top.
        storeBlock(canvas, 25, 41, 3, 6, door);
        canvas.set(27, 44, knob);
    };
    return out;
}

PropArt giantMushroom(Draw& draw)
{
    return finished(giantMushroomModel(draw), draw, mushroomBlockerFactor);
}

}
