#pragma once

#include "core/HalfWorld/Judgement/Culture.h"
#include "core/HalfWorld/Judgement/GroundTheme.h"
#include "core/HalfWorld/Judgement/LightKind.h"
#include "core/HalfWorld/Judgement/LightLook.h"
#include "core/HalfWorld/Judgement/Liquids.h"

namespace dioravel {

struct WorldSpec;

// How a top-down world reads from its spec (and, for its liquid, from the water along its map's
// border): worked out once when its map is built and carried with the map, so that the ground,
// the placement, the buildings, the dressing and the scene all follow one answer.
struct WorldJudgement {
    LightKind light = LightKind::day;
    Houses::Culture culture = Houses::Culture::european;
    bool eastern = false;
    Liquids::Kind liquid = Liquids::Kind::pond;
    GroundTheme ground = GroundTheme::plain;
    Light::Look look;

    // borderWater: the water tiles along the map's border, 0 without a map.
    static WorldJudgement of(const WorldSpec& spec, int borderWater);

    friend bool operator==(const WorldJudgement&, const WorldJudgement&) = default;
};

}
