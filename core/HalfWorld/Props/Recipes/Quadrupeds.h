#pragma once

#include "core/HalfWorld/Foundation/PropArt.h"
#include "core/HalfWorld/Props/PropKind.h"
#include "core/HalfWorld/Props/PropMat.h"
#include "core/HalfWorld/Props/Recipes/RecipeFrame.h"
#include "core/Primitives/RGBA.h"

#include <cstdint>
#include <optional>

namespace dioravel::PropLibrary {

struct Draw;

// One parametric four-legged animal, modelled facing left. Lengths are model pixels.
struct Quad {
    // Raw values are part of the contract: the fallback picks styles by them.
    // long_ is the two long upright ears ("long" is a keyword).
    enum class Ears : std::uint8_t { pointed,
        round,
        floppy,
        antlers,
        horns,
        long_ };
    enum class Tail : std::uint8_t { hanging,
        bushy,
        tufted,
        puff,
        none,
        curled,
        flowing };

    double bodyRx = 0;
    double bodyRy = 0;
    double legLength = 0;
    double legRadius = 0;
    double neckLength = 0;
    // Share of the neck that rises, 0...1.
    double neckRise = 0;
    double headRadius = 0;
    // 0: no snout and no nostril.
    double snoutLength = 0;
    double snoutRadius = 0;
    Ears ears = Ears::pointed;
    Tail tail = Tail::hanging;
    // 0: no hump.
    double hump = 0;
    RGBA color {};
    // Belly patch, muzzle and white tail puff.
    std::optional<RGBA> bellyColor;
    // Floppy ears, hooves, the tuft of a tail without mane, head and legs of a wool animal.
    RGBA darkColor {};
    PropMat::Tex tex = PropMat::Tex::fur;
    // Spots or stripes.
    std::optional<RGBA> patternColor;
    // Mane, flowing tail, tuft of a tufted tail.
    std::optional<RGBA> maneColor;
    // A trunk and ear flap instead of a snout.
    bool trunk = false;
    // Drawn only with a trunk.
    bool tusks = false;
    // Crouched: no far legs; a haunch and two paws instead of legs.
    bool crouching = false;
    std::optional<RGBA> tailTipColor;
    std::optional<RGBA> legColor;
    // Stone textures and eye, no catchlight, hooves or muzzle.
    bool statue = false;
};

// The animal of a kind, in the given colour when there is one; kinds without a row of their
// own get a plain brown animal.
Quad quadSpec(Kind kind, std::optional<RGBA> color);

Sculpted quadrupedModel(const Draw& draw, const Quad& spec);
PropArt quadruped(const Draw& draw, const Quad& spec);

}
