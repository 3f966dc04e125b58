#pragma once

#include "core/HalfWorld/Foundation/PropArt.h"
#include "core/HalfWorld/Props/PropKind.h"
#include "core/HalfWorld/Props/Recipes/RecipeFrame.h"
#include "core/Primitives/RGBA.h"

#include <optional>

namespace dioravel::PropLibrary {

struct Draw;

// One parametric bird, modelled facing left. Lengths are model pixels.
struct Bird {
    double bodyRx = 0;
    double bodyRy = 0;
    // The body stands this much above its own depth; 0 or less: no legs.
    double legLength = 0;
    double neckLength = 0;
    // Above 0: an S-curved neck.
    double neckCurve = 0;
    double headRadius = 0;
    double beakLength = 0;
    // How far the beak tip hangs; above 0.8 a bird that is not upright has a hooked beak.
    double beakDroop = 0;
    RGBA bodyColor {};
    RGBA wingColor {};
    RGBA beakColor {};
    RGBA legColor {};
    // Head straight on top of the body, no neck.
    bool upright = false;
    // 0 or less: no tail.
    double tailLift = 0;
    bool fanTail = false;
    // Red comb and wattle; the tail in the wing colour.
    bool comb = false;
    std::optional<RGBA> headColor;
    std::optional<RGBA> bellyColor;
    bool statue = false;
    bool oneLeg = false;
    std::optional<RGBA> wingTipColor;
};

// The ten bird kinds of the catalog.
bool isBird(Kind kind);
// The bird of a kind; kinds that are no bird get a plain white one.
Bird birdSpec(Kind kind);

Sculpted birdModel(const Draw& draw, const Bird& spec);
PropArt bird(const Draw& draw, const Bird& spec);

}
