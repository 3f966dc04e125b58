/*
 * Builds the frog on its lily pad and the turtle, with eyes and mouth painted on after the solids.
 * They part ways at the end: the frog is rendered here and given the finish that blocks nothing,
 * while the turtle goes through finished. Only the turtle is mirrored by seed, so only its paint
 * step has to know the side.
 */
#include "core/HalfWorld/Props/PropDraw.h"
#include "core/HalfWorld/Props/Recipes/Animals.h"
#include "core/Primitives/Canvas.h"

namespace dioravel::PropLibrary {

namespace {

using Tex = PropMat::Tex;

constexpr RGBA frogGreen { 94, 160, 64, 255 };
constexpr RGBA padGreen { 62, 138, 72, 255 };
constexpr RGBA animalPupil { 22, 18, 26, 255 };
constexpr RGBA mouth { 46, 90, 42, 255 };
constexpr RGBA shellColour { 106, 122, 58, 255 };
constexpr RGBA skin { 138, 160, 96, 255 };
constexpr RGBA rim { 200, 176, 112, 255 };
constexpr int turtleWidth = 26;
constexpr int turtleEyeX = 3;
constexpr int turtleEyeY = 7;

}

Sculpted frogModel(const Draw& draw)
{
    const Palette& pal = draw.pal;
    Sculpted out = emptyModel(18, 14);
    Sculpt& m = *out.model;
    // A requested colour replaces the green on the body only; the pad keeps its own mix.
    RGBA base = requestColour(draw).value_or(frogGreen);
    int body = standardMat(m, pal, tint(pal, base), Tex::smooth);
    int pad = standardMat(m, pal, tint(pal, pal.leaves[2].mix(padGreen, 0.5)), Tex::leaf);

    m.ball(9, 10.5, -4, 8, 2.6, 1, pad);
    m.ball(9, 7, 0, 4.5, 3, 3, body);
    m.ball(6.5, 4.5, 2, 1.6, 1.6, 1.4, body);
    m.ball(11.5, 4.5, 1, 1.6, 1.6, 1.4, body);
    m.ball(5, 9, 3, 2, 1.4, 1.2, body);
    m.ball(13, 9, 2, 2, 1.4, 1.2, body);

    out.paint = [](Canvas& canvas) {
        storePixel(canvas, 6, 4, animalPupil);
        storePixel(canvas, 11, 4, animalPupil);
        for (int x = 7; x <= 10; ++x)
            storePixel(canvas, x, 8, mouth);
    };
    return out;
}

PropArt frog(Draw& draw)
{
    Sculpted sculpted = frogModel(draw);
    return zeroBlockerFinish(*sculpted.model, sculpted.render(draw.seed, draw.paint()));
}

Sculpted turtleModel(const Draw& draw)
{
    const Palette& pal = draw.pal;
    Sculpted out = emptyModel(turtleWidth, 16);
    Sculpt& m = *out.model;
    // Has to come before m.mirror is read for the eye below.
    mirrorBySeed(m, draw.seed);
    int shellMat = standardMat(m, pal, tint(pal, shellColour), Tex::scales);
    int skinMat = standardMat(m, pal, tint(pal, skin), Tex::smooth);

    m.ball(8, 10, 1, 2, 1.6, 1.5, skinMat);
    m.ball(18, 11, -1, 2, 1.4, 1.4, skinMat);
    m.ball(4, 8, 2, 2.6, 2.2, 2, skinMat);
    // Cut off at row 10, where the rim box begins, so the dome keeps a flat underside instead of
    // reaching row 13. The rim spans columns 5 to 21, the dome's full width.
    m.ball(13, 8, 0, 8, 5, 5, shellMat, -1e9, 10);
    int rimMat = standardMat(m, pal, tint(pal, rim), Tex::smooth);
    m.box(5, 10, 16, 1.5, 0, 3, rimMat);

    // The paint step uses final canvas columns, so the eye is mirrored by hand: 26 - 1 - 3 = 22.
    int eyeX = m.mirror ? turtleWidth - 1 - turtleEyeX : turtleEyeX;
    out.paint = [eyeX](Canvas& canvas) { storePixel(canvas, eyeX, turtleEyeY, animalPupil); };
    return out;
}

PropArt turtle(Draw& draw)
{
    return finished(turtleModel(draw), draw);
}

}
