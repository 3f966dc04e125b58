/*
 * Builds a lion on a plinth with one paw by a sphere, facing either way by seed. lionStatueModel
 * settles the mirroring and the lion's colour first, derives the mane, sphere and face shades from
 * that one colour, then adds the shapes. The face is painted afterwards as single pixels, which
 * have to be mirrored by hand to meet the sculpted head.
 */
#include "core/HalfWorld/Props/PropDraw.h"
#include "core/HalfWorld/Props/Recipes/Statues.h"
#include "core/Primitives/Canvas.h"

namespace dioravel::PropLibrary {

namespace {

using Tex = PropMat::Tex;

// Shared by the model's width and the face mirroring, which must agree.
constexpr int lionWidth = 46;
constexpr RGBA lionBronze { 154, 122, 72, 255 };
constexpr double lionManeShade = 0.95;
constexpr double sphereShade = 0.9;
constexpr double lionDarkShade = 0.45;
constexpr double midShade = 0.6;

constexpr Sculpt::Point maneTufts[] = { { 15, 11 }, { 21, 10 }, { 25, 14 }, { 25, 21 }, { 22, 25 }, { 15, 25 } };

struct FacePixel {
    // Position in the unmirrored statue; mid picks the lighter of the two face shades.
    int x, y;
    bool mid;
};

// Eye, brow, nose and mouth.
constexpr FacePixel face[] = {
    { 12, 16, false },
    { 13, 16, false },
    { 12, 15, true },
    { 8, 19, false },
    { 9, 19, false },
    { 9, 22, false },
    { 10, 22, false },
    { 11, 21, false },
};

RGBA lionColour(const Draw& draw)
{
    // A requested material overrides the seed. Without one, seeds 1 and 4 give bronze and the rest
    // the palette's statue stone.
    if (auto material = requestMaterial(draw))
        return *material;
    if (draw.seed % 3 == 1) // the remainder takes the seed's sign: negative seeds are never bronze
        return lionBronze;
    return statueStone(draw.pal);
}

}

Sculpted lionStatueModel(const Draw& draw)
{
    const Palette& pal = draw.pal;
    Sculpted out = emptyModel(lionWidth, 58);
    Sculpt& m = *out.model;
    // Has to run before m.mirror is read for the paint step below.
    mirrorBySeed(m, draw.seed);
    RGBA lion = lionColour(draw);
    int body = standardMat(m, pal, lion, Tex::stone);
    int mane = standardMat(m, pal, lion.scaled(lionManeShade), Tex::fur);
    int masonry = plinthMat(m, pal);

    plinth(m, masonry, 8, 40, 30, 11);
    m.ball(29, 30, 0, 8, 8, 8, body);
    m.ball(20, 27, 2, 6.5, 9, 6, body);
    m.limb(36, 36, 1, 41, 30, 0, 1.4, 1.0, body);
    m.ball(41, 28, 0, 2.2, 2.6, 2, mane);
    m.ball(20, 18, 2, 7.5, 8.5, 5, mane);
    for (Sculpt::Point tuft : maneTufts)
        m.ball(tuft.x, tuft.y, 4, 2.6, 2.6, 2.2, mane);
    m.ball(14, 18, 9, 4.6, 5, 3.5, body);
    m.ball(10.5, 20.5, 11, 3, 2.4, 2.2, body);
    m.ball(16, 12, 7, 1.8, 1.8, 1.5, body);
    m.limb(22, 29, 1, 22, 40, 2, 2.6, 2.2, body);
    m.limb(17, 28, 7, 16, 40, 8, 2.8, 2.4, body);
    m.ball(15, 40, 9, 3.4, 1.8, 2, body);
    m.ball(31, 40, 4, 4.2, 2, 2, body);
    int sphere = standardMat(m, pal, lion.scaled(sphereShade), Tex::stone);
    m.ball(9, 37.5, 9, 3.4, 3.4, 3, sphere);

    bool mirrored = m.mirror;
    RGBA dark = lion.scaled(lionDarkShade);
    RGBA mid = lion.scaled(midShade);
    out.paint = [mirrored, dark, mid](Canvas& canvas) {
        // Mirroring maps column 12 to 46 - 1 - 12 = 33; rows stay as they are.
        for (FacePixel p : face)
            canvas.set(mirrored ? lionWidth - 1 - p.x : p.x, p.y, p.mid ? mid : dark);
    };
    return out;
}

PropArt lionStatue(Draw& draw)
{
    return finished(lionStatueModel(draw), draw);
}

}
