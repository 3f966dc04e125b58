#pragma once

#include "core/HalfWorld/Foundation/PropArt.h"
#include "core/HalfWorld/Foundation/WorldSpec.h"
#include "core/HalfWorld/Judgement/WorldPaintContext.h"

#include <cstdint>

// The feature sprites that maps ask for by kind, and the small flat sprites of skeleton slots and
// fallback art. Each paints a fresh canvas in the colours of the paint context it is handed (with
// snow when it is snowy) and keeps nothing. Seeds are non-negative.
namespace dioravel::Features {

enum class BuildingStyle { cottage,
    townhouse,
    highrise };

// The colour lit windows and lamps mix toward.
inline constexpr RGBA warmLight { 255, 246, 204, 255 };

// The sprite of one feature kind: houses take the building culture of the context's judgement.
PropArt art(WorldSpec::Feature::Kind kind, std::int64_t seed, const WorldPaintContext& paint);

// A column cactus with one or two arms.
PropArt cactus(std::int64_t seed, const PaintContext& paint);
// A pad cactus of four pads with fruit.
PropArt pricklyPear(std::int64_t seed, const PaintContext& paint);
// A leaning palm of seven fronds.
PropArt palm(std::int64_t seed, const PaintContext& paint);
// A rock outcrop of two or three peaks, snow-topped in snowy worlds.
PropArt crag(std::int64_t seed, const PaintContext& paint);

// Fixed sprites: the same palette and snow flag give the same pixels.
PropArt torii(const PaintContext& paint);
PropArt lantern(const PaintContext& paint);
PropArt streetlamp(const PaintContext& paint);

// A flat pagoda of 3-5 tiers.
PropArt pagoda(std::int64_t seed, const WorldPaintContext& paint);
// A striped market stall.
PropArt stall(std::int64_t seed, const WorldPaintContext& paint);
// A flat-fronted cottage, townhouse or highrise.
PropArt building(std::int64_t seed, BuildingStyle style, const WorldPaintContext& paint);

}
