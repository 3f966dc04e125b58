#pragma once

#include "core/HalfWorld/Foundation/PropArt.h"
#include "core/HalfWorld/Props/PropMat.h"
#include "core/HalfWorld/Props/Sculpt.h"
#include "core/Primitives/RGBA.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

// What every prop recipe shares: colours and materials in the palette's light, mirroring and
// table picks by seed, the finishes that turn a rendered model into a PropArt, the masonry plinth
// and the cone. Local generators draw with SeededRNG's below() (uniform Int), realThrough()
// (uniform Double, closed range) and boolean() (coin); lattice values come from Noise::hash.
namespace dioravel {

class Canvas;
struct Palette;

namespace PropLibrary {

struct Draw;

// A bound on a ball's rows that no model reaches.
inline constexpr double noRowLimit = 1e9;
// How flat the round ends of jars, pots and pumpkins look.
inline constexpr double squash = 0.42;

// A recipe's model and the paint step its render runs, before the recipe finishes it into a
// PropArt; tests read the model's buffers here.
struct Sculpted {
    std::unique_ptr<Sculpt> model;
    Sculpt::PaintStep paint;

    // Snow-capped in snowy worlds.
    Canvas render(std::int64_t seed, const PaintContext& world) const;
};

// A blank model w x h without a paint step.
Sculpted emptyModel(int w, int h);

// The colour or material word of the context's request, when it has one.
std::optional<RGBA> requestColour(const Draw& draw);
std::optional<RGBA> requestMaterial(const Draw& draw);
// The stone statues are carved in: the palette's stone 40 % of the way to its light stone.
RGBA statueStone(const Palette& pal);

// The colour as the palette's light shows it: 5 % toward grassMid, then 4 % toward shadowInk.
RGBA tint(const Palette& pal, RGBA c);

// The material of colour c (used as given) with texture t: the palette ramp of c and an outline
// that is c darkened and moved toward the palette's outline.
PropMat standardMaterial(const Palette& pal, RGBA c, PropMat::Tex t);
// Registers standardMaterial(pal, c, t) and returns its index.
int standardMat(Sculpt& model, const Palette& pal, RGBA c, PropMat::Tex t);
// Registers an unlit material of c alone and returns its index.
int glowMat(Sculpt& model, RGBA c);

// Positive odd seeds mirror; negative seeds never do.
bool mirrorsBySeed(std::int64_t seed);
// Sets the model's mirror by seed; call right after creating it.
void mirrorBySeed(Sculpt& model, std::int64_t seed);
// The seed's non-negative remainder modulo count, for picking from a table.
std::size_t seedIndex(std::int64_t seed, std::size_t count);
// The seed's two's-complement bit pattern, for seeding a local generator.
inline std::uint64_t seedBits(std::int64_t seed) { return std::uint64_t(seed); }

// Replaces a canvas pixel without blending; points off the canvas are skipped.
void storePixel(Canvas& canvas, int x, int y, RGBA colour);
// storePixel over the w x h block whose top-left pixel is (x, y).
void storeBlock(Canvas& canvas, int x, int y, int w, int h, RGBA colour);

inline constexpr double standardBlocker = 0.75;

// The prop standing on the model's lowest material row, centred on its foot span, with a ground
// shadow and a blocker k times the foot span wide and 5 deep.
PropArt standardFinish(const Sculpt& model, Canvas canvas, double k = standardBlocker);
// The standard finish of the sculpted model rendered with the seed.
PropArt finished(const Sculpted& sculpted, const Draw& draw, double k = standardBlocker);
// As standardFinish, blocking nothing.
PropArt zeroBlockerFinish(const Sculpt& model, Canvas canvas);
// For props that float on water: a dot of shadow, blocking nothing.
PropArt padFinish(const Sculpt& model, Canvas canvas);

// Registers the masonry material of the statue plinths (palette stone) and returns its index.
int plinthMat(Sculpt& model, const Palette& pal);
// The masonry base of statues: a foot, a body whose top-left is (x0, y0), pw wide and hb tall,
// and a cap ledge.
void plinth(Sculpt& model, int material, double x0, double y0, double pw, double hb);

// A cone with centre column cx, apex row a, base row b, base radius R, elliptic rim of half-height
// e, lifted by z0; below the base row it continues as a short cylinder. Never mirrored.
void cone(Sculpt& model, double cx, double a, double b, double R, double e, double z0, int material);

}

}
