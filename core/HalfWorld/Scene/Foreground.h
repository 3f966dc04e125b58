#pragma once

#include "core/HalfWorld/Foundation/PlacedItem.h"
#include "core/HalfWorld/Foundation/PropArt.h"
#include "core/HalfWorld/Judgement/WorldPaintContext.h"

#include <vector>

namespace dioravel {

struct WorldMap;
struct WorldSpec;

// The architecture that makes a generated map read as a built place: balustrades along terrace
// edges, cheek walls beside stairs and lamp posts along streets, painted in the dressed world's
// paint context.
namespace Foreground {

enum class Kind { town,
    city,
    eastern,
    adobe,
    snow,
    gloom,
    rural };

// The plan describes a town: a "town" or "city" biome, or a building cell "B" in its grid.
bool planTown(const WorldSpec& spec);
// The dressing style from snow, building culture, light mood and town features.
Kind kind(const WorldSpec& spec, const WorldJudgement& judgement);

// w x 14: a stone balustrade with posts, or an iron railing for the city.
PropArt balustrade(int width, Kind kind, const PaintContext& paint);
// 6 x (height + 10): a coursed wall with a cap and a base band.
PropArt cheekWall(int height, Kind kind, const PaintContext& paint);
// The street lamp for a city; otherwise a 14 x 40 post, brass or iron, lit under dark lights.
PropArt lampPost(bool city, bool brass, const WorldPaintContext& paint);

// Only the new items (balustrades, cheek walls, then at most 8 lamps); `items` is read to keep
// lamps clear of what stands already.
std::vector<PlacedItem> dress(const WorldMap& map, const std::vector<PlacedItem>& items);

}

}
