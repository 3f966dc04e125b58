/*
 * Piles up three overlapping stones with moss on the two larger ones, then draws cracks over the
 * rendered canvas.
 */
#include "core/HalfWorld/Props/PropDraw.h"
#include "core/HalfWorld/Props/Recipes/Nature.h"
#include "core/Primitives/Canvas.h"

namespace dioravel::PropLibrary {

namespace {

using Tex = PropMat::Tex;

// The first seven pixels run down the large left stone, the other five down the right one. They
// are fixed canvas positions, so they must follow if either stone moves.
constexpr PropArt::Point cracks[] = {
    { 17, 12 },
    { 18, 13 },
    { 18, 14 },
    { 19, 15 },
    { 19, 16 },
    { 20, 17 },
    { 20, 18 },
    { 30, 17 },
    { 30, 18 },
    { 31, 19 },
    { 31, 20 },
    { 31, 21 },
};

}

Sculpted bouldersModel(const Draw& draw)
{
    const Palette& pal = draw.pal;
    Sculpted out = emptyModel(40, 28);
    Sculpt& m = *out.model;
    int stone = standardMat(m, pal, pal.stone, Tex::stone);
    int moss = standardMat(m, pal, pal.moss.mix(pal.grassMid, 0.4), Tex::leaf);

    m.ball(15, 16, 0, 11, 9, 9, stone);
    m.ball(29, 19, 3, 8, 6.5, 7, stone);
    m.ball(8, 22, 6, 5, 3.6, 4, stone);
    // A flat cap just below the large stone's top at y = 7, far enough forward to show in front of
    // it.
    m.ball(13, 8.5, 6, 6, 2.2, 1.5, moss);
    m.ball(27, 13.5, 8, 3.5, 1.4, 1, moss);

    RGBA ink = pal.stoneDark;
    out.paint = [ink](Canvas& canvas) {
        for (PropArt::Point p : cracks)
            canvas.set(p.x, p.y, ink);
    };
    return out;
}

PropArt boulders(Draw& draw)
{
    return finished(bouldersModel(draw), draw);
}

}
