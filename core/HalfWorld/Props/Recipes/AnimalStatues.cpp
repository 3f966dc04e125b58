/*
 * Turns the ordinary animal recipes into statues. animalStatue picks one stone colour, has
 * statueBird or statueQuad recolour the living animal's spec, draws it with the normal bird or
 * quadruped recipe and hands the art to onPlinth. That renders a plinth sized by plinthModel and
 * draws the animal's canvas over it.
 */
#include "core/HalfWorld/Props/PropDraw.h"
#include "core/HalfWorld/Props/Recipes/Animals.h"
#include "core/Primitives/Canvas.h"

#include <algorithm>

namespace dioravel::PropLibrary {

namespace {

constexpr double wingShade = 0.85;
constexpr double beakShade = 0.8;
constexpr double legShade = 0.85;
constexpr double darkShade = 0.8;
constexpr double maneShade = 0.9;

constexpr int minPlinthWidth = 18;
constexpr double plinthShare = 0.7;
constexpr int plinthRows = 14;
constexpr int plinthSidePad = 6;
constexpr double plinthBody = 11;

}

Bird statueBird(Kind kind, RGBA S)
{
    Bird spec = birdSpec(kind);
    spec.bodyColor = S;
    spec.wingColor = S.scaled(wingShade);
    // Different shades of the one stone colour keep the parts distinguishable.
    spec.beakColor = S.scaled(beakShade);
    spec.legColor = S.scaled(legShade);
    spec.statue = true;
    return spec;
}

Quad statueQuad(Kind kind, RGBA S)
{
    Quad spec = quadSpec(kind, std::nullopt);
    spec.color = S;
    spec.bellyColor = std::nullopt;
    spec.darkColor = S.scaled(darkShade);
    spec.tex = PropMat::Tex::stone;
    spec.patternColor = std::nullopt;
    // Only the presence of a mane is taken from the living animal; a kind without one gains none.
    spec.maneColor = spec.maneColor ? std::optional(S.scaled(maneShade)) : std::nullopt;
    spec.statue = true;
    return spec;
}

PropArt animalStatue(Draw& draw, Kind kind)
{
    RGBA S = requestMaterial(draw).value_or(statueStone(draw.pal));
    PropArt art = isBird(kind) ? bird(draw, statueBird(kind, S)) : quadruped(draw, statueQuad(kind, S));
    return onPlinth(draw, art);
}

Sculpted plinthModel(const Draw& draw, int w, int h)
{
    // The minimum width wins over the canvas width. A subject 20 wide asks for 14, gets a plinth
    // of 18, and the canvas grows to 24 to leave room at the sides.
    int p = std::max(minPlinthWidth, std::min(w - 2, int(plinthShare * w)));
    int W = std::max(w, p + plinthSidePad);
    Sculpted out = emptyModel(W, h + plinthRows);
    Sculpt& m = *out.model;
    int masonry = plinthMat(m, draw.pal);
    // The top is at h - 1, the subject's last row, so the feet meet the plinth without a gap.
    plinth(m, masonry, 0.5 * W - 0.5 * p, h - 1, p, plinthBody);
    return out;
}

PropArt onPlinth(Draw& draw, const PropArt& art)
{
    const Canvas& subject = *art.canvas;
    Sculpted sculpted = plinthModel(draw, subject.width(), subject.height());
    // The subject goes on after the plinth's snow and outline, keeping its own.
    Canvas canvas = sculpted.render(draw.seed, draw.paint());
    // Centres the subject on the wider canvas: 20 in 24 starts at x = 2.
    canvas.draw(subject, (sculpted.model->w - subject.width()) / 2, 0);
    return standardFinish(*sculpted.model, std::move(canvas));
}

}
