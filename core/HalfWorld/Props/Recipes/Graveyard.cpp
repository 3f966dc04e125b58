/*
 * Builds two graveyard props: a gravestone, either headstone or cross by seed, and a pile of three
 * skulls on crossed bones. Each model function registers materials, adds shapes and stores a paint
 * step for the fine detail, and its partner passes the result to finished. The skulls table drives
 * both the sculpting and the painting, so the faces follow when a skull is moved.
 */
#include "core/HalfWorld/Props/PropDraw.h"
#include "core/HalfWorld/Props/Recipes/Fantasy.h"
#include "core/HalfWorld/Props/TinyFont.h"
#include "core/Primitives/Canvas.h"

namespace dioravel::PropLibrary {

namespace {

using Tex = PropMat::Tex;

constexpr RGBA slate { 138, 138, 152, 255 };
constexpr RGBA earthBrown { 90, 74, 58, 255 };
constexpr double letterShade = 0.8;
constexpr PropArt::Point mossPixels[] = { { 5, 24 }, { 6, 25 }, { 18, 22 }, { 17, 25 } };

constexpr RGBA bone { 232, 224, 204, 255 };
constexpr RGBA socket { 42, 32, 32, 255 };
constexpr RGBA noseHole { 74, 58, 48, 255 };
constexpr RGBA teeth { 106, 90, 72, 255 };

struct Skull {
    double x, y, z;
};

constexpr Skull skulls[] = { { 8, 15, 0 }, { 19, 15.5, 0 }, { 13.5, 9, -2 } };

// Of the seeds 0 to 5, 2 and 5 give a cross.
bool isCross(std::int64_t seed)
{
    return seed % 3 == 2; // the remainder takes the seed's sign: negative seeds give headstones
}

}

Sculpted gravestoneModel(const Draw& draw)
{
    const Palette& pal = draw.pal;
    Sculpted out = emptyModel(24, 30);
    Sculpt& m = *out.model;
    int stone = standardMat(m, pal, pal.stone.mix(slate, 0.3), Tex::stone);
    int earth = standardMat(m, pal, pal.grassDark.mix(earthBrown, 0.5), Tex::stone);
    bool cross = isCross(draw.seed);

    m.ball(12, 27, -4, 11, 3, 2, earth);
    if (cross) {
        m.box(10, 6, 4, 22, 2, 0, stone);
        // The arms span columns 4 to 19 and the upright 10 to 13, so both centre on column 12.
        m.box(4, 10, 16, 4, 2, 1, stone);
    } else {
        m.box(4, 10, 16, 17, 3, 0, stone);
        // The rounded top has radius 8 around column 12, which matches the 16-wide slab from
        // column 4.
        m.ball(12, 10, 0, 8, 6, 3, stone, -1e9, 10);
    }

    RGBA engraving = pal.stoneDark;
    RGBA letters = pal.stoneDark.scaled(letterShade);
    RGBA moss = pal.moss;
    // The choice of shape is captured too, because the engraved lines and letters belong to the
    // headstone alone.
    out.paint = [cross, engraving, letters, moss](Canvas& canvas) {
        if (!cross) {
            canvas.hline(8, 14, 8, engraving);
            canvas.hline(9, 17, 6, engraving);
            canvas.hline(8, 20, 8, engraving);
            TinyFont::draw("RIP", canvas, 7, 6, letters);
        }
        for (PropArt::Point p : mossPixels)
            canvas.set(p.x, p.y, moss);
    };
    return out;
}

PropArt gravestone(Draw& draw)
{
    return finished(gravestoneModel(draw), draw);
}

Sculpted skullPileModel(const Draw& draw)
{
    Sculpted out = emptyModel(28, 22);
    Sculpt& m = *out.model;
    int boneMat = standardMat(m, draw.pal, bone, Tex::smooth);

    m.limb(3, 19, -4, 24, 17, -4, 1.2, 1.2, boneMat);
    m.limb(6, 15, -3, 22, 20, -3, 1.1, 1.1, boneMat);
    for (Skull s : skulls) {
        m.ball(s.x, s.y, s.z, 4, 3.6, 3.5, boneMat);
        // A smaller ball, three rows lower and slightly forward, forms the jaw.
        m.ball(s.x - 0.5, s.y + 3, s.z + 1, 2.4, 1.6, 1.5, boneMat);
    }

    out.paint = [](Canvas& canvas) {
        for (Skull s : skulls) {
            // The skull at (19, 15.5) gives X 19 and Y 15: sockets in columns 17, 18, 20 and 21 on
            // rows 15 and 16, nose at (19, 17), teeth at (18, 19) and (20, 19).
            auto X = int(s.x), Y = int(s.y); // truncation
            for (int dy = 0; dy < 2; ++dy) {
                for (int dx : { -2, -1, 1, 2 })
                    storePixel(canvas, X + dx, Y + dy, socket);
            }
            storePixel(canvas, X, Y + 2, noseHole);
            storePixel(canvas, X - 1, Y + 4, teeth);
            storePixel(canvas, X + 1, Y + 4, teeth);
        }
    };
    return out;
}

PropArt skullPile(Draw& draw)
{
    return finished(skullPileModel(draw), draw);
}

}
