#pragma once

#include "core/HalfWorld/Foundation/PropArt.h"
#include "core/HalfWorld/Judgement/WorldPaintContext.h"

#include <cstdint>

// The house painters of the generated worlds. Each paints a fresh canvas from its seed and the
// paint context it is handed (palette, snow and light mood), and keeps nothing.
// Seeds are non-negative.
namespace dioravel::Houses {

// A plastered or half-timbered house under tiles or slate; a townhouse is narrow with its gable
// to the street.
PropArt european(std::int64_t seed, bool townhouse, const WorldPaintContext& paint);
// A flat-roofed adobe block with a roof terrace and beam ends; a townhouse has two storeys.
PropArt desert(std::int64_t seed, bool townhouse, const WorldPaintContext& paint);
// A plastered house on a stone plinth under curved tiled roofs; a townhouse has two storeys.
PropArt asian(std::int64_t seed, bool townhouse, const WorldPaintContext& paint);
// A modern block of 2-4 storeys, or a tower of 6-9 when tall.
PropArt city(std::int64_t seed, bool tall, const WorldPaintContext& paint);
// A wooden market booth under a striped awning; its lanterns follow the building culture.
PropArt stall(std::int64_t seed, const WorldPaintContext& paint);
// A pagoda of 3-5 tiers.
PropArt pagoda(std::int64_t seed, const WorldPaintContext& paint);
// A temple hall of seven door bays.
PropArt hall(std::int64_t seed, const WorldPaintContext& paint);

}
