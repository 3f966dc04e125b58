/*
 * Builds a cluster of two-tone shards standing on a dark rock. crystalModel picks one colour,
 * registers the materials, adds the shapes and leaves a paint step for the highlights; crystal
 * then turns that model into finished art and adds the light. Nothing here is mirrored, so the
 * highlights and the light keep fixed columns that must match the shard table.
 */
#include "core/HalfWorld/Props/PropDraw.h"
#include "core/HalfWorld/Props/Recipes/Fantasy.h"
#include "core/Primitives/Canvas.h"

#include <array>

namespace dioravel::PropLibrary {

namespace {

using Tex = PropMat::Tex;
using Point = Sculpt::Point;

constexpr std::array<RGBA, 4> colours { {
    { 160, 112, 224, 255 },
    { 96, 200, 232, 255 },
    { 240, 128, 192, 255 },
    { 112, 224, 168, 255 },
} };
constexpr Point sparkles[] = { { 6, 20 }, { 29, 14 }, { 11, 6 } };
constexpr PropArt::Point crystalLight { 17, 20 };

struct Shard {
    double z; // of the left facet; the right one lies 0.3 behind
    std::array<Point, 5> left;
    std::array<Point, 5> right;
};

// Each shard's facets share the ridge from tip to foot: the last three points of left are the
// first three of right, reversed. Move such a point in both lists, or a gap or overlap opens along
// the ridge.
constexpr Shard shards[] = {
    { 0, { { { 12.5, 40 }, { 13.3, 12.75 }, { 18, 6 }, { 17.8, 12.75 }, { 17, 40 } } },
        { { { 17, 40 }, { 17.8, 12.75 }, { 18, 6 }, { 22.3, 12.75 }, { 21.5, 40 } } } },
    { 2, { { { 5.5, 40 }, { 1.5, 25.25 }, { 4, 20 }, { 5, 25.25 }, { 9, 40 } } },
        { { { 9, 40 }, { 5, 25.25 }, { 4, 20 }, { 8.5, 25.25 }, { 12.5, 40 } } } },
    { 1, { { { 21.4, 40 }, { 25.4, 21.4 }, { 30, 16 }, { 29, 21.4 }, { 25, 40 } } },
        { { { 25, 40 }, { 29, 21.4 }, { 30, 16 }, { 32.6, 21.4 }, { 28.6, 40 } } } },
    { 5, { { { 10.4, 41 }, { 8.8, 33.9 }, { 11, 30 }, { 11.4, 33.9 }, { 13, 41 } } },
        { { { 13, 41 }, { 11.4, 33.9 }, { 11, 30 }, { 14, 33.9 }, { 15.6, 41 } } } },
    { 5, { { { 19.6, 41 }, { 22, 35.6 }, { 25, 32 }, { 24.4, 35.6 }, { 22, 41 } } },
        { { { 22, 41 }, { 24.4, 35.6 }, { 25, 32 }, { 24.4 + 2.4, 35.6 }, { 24.4, 41 } } } },
};

// A negative seed picks by its non-negative remainder, like any other.
RGBA crystalColour(const Draw& draw)
{
    // A requested colour wins over the seed.
    if (auto colour = requestColour(draw))
        return *colour;
    return colours[seedIndex(draw.seed, colours.size())];
}

}

Sculpted crystalModel(const Draw& draw)
{
    const Palette& pal = draw.pal;
    Sculpted out = emptyModel(34, 44);
    Sculpt& m = *out.model;
    RGBA c = crystalColour(draw);
    int crystalMat = standardMat(m, pal, c, Tex::crystal);
    int rock = standardMat(m, pal, pal.stoneDark, Tex::stone);

    m.ball(17, 39, -4, 13, 4, 4, rock);
    for (const Shard& shard : shards) {
        // Both facets use one material; the opposite signs, -0.6 and 0.6, are what set the two
        // halves apart.
        m.poly(shard.left, shard.z, -0.6, -0.2, 0.8, crystalMat);
        m.poly(shard.right, shard.z - 0.3, 0.6, -0.1, 0.8, crystalMat);
    }

    // The colour is captured by value because the step outlives this function's locals.
    out.paint = [c](Canvas& canvas) {
        canvas.vline(16, 10, 18, c.mix(opaqueWhite, 0.75));
        canvas.set(15, 12, opaqueWhite);
        for (Point p : sparkles) {
            auto x = int(p.x), y = int(p.y);
            canvas.set(x, y, c.mix(opaqueWhite, 0.6));
            // A fainter pixel trails each sparkle diagonally: { 6, 20 } also marks (7, 21).
            canvas.set(x + 1, y + 1, RGBA { c.r, c.g, c.b, 120 });
        }
    };
    return out;
}

PropArt crystal(Draw& draw)
{
    Sculpted sculpted = crystalModel(draw);
    PropArt art = finished(sculpted, draw);
    art.glow = { crystalLight };
    return art;
}

}
