#pragma once

#include "core/HalfWorld/Foundation/PaintContext.h"
#include "core/HalfWorld/Judgement/WorldJudgement.h"

namespace dioravel {

// The paint context of a whole world, for the painters that also follow how it was judged (the
// buildings' culture and lit windows, the foreground's light). The palette-only painters below take
// it as its PaintContext.
struct WorldPaintContext : PaintContext {
    WorldJudgement judgement {};
    // Only generated worlds light their windows at night.
    bool generated = false;

    static WorldPaintContext of(const WorldSpec& spec, const WorldJudgement& judgement);
    // Judged from the world description (WorldSpec) alone, without a map.
    static WorldPaintContext of(const WorldSpec& spec);

    // Buildings light their windows: the world is generated and its light is night, dusk or dawn.
    // Never for the built-in and baked worlds.
    bool nightLights() const;
};

}
