#pragma once

#include "core/HalfWorld/Foundation/WorldSpec.h"
#include "core/HalfWorld/MapGen/WorldMap.h"

#include <string_view>

// Decor the layout tables bring along for open water, and the worlds whose liquid takes it.
namespace dioravel::WaterDecor {

// Whatever is placed on water, and boats, coral, shells, lily pads and lotus wherever they go.
bool belongsToWater(std::string_view name, bool placedOnWater);

// Sea, pond and swamp take water decor; lava, ice and a map without water do not.
bool takesWaterDecor(const WorldMap& map);

// The decor entry may be placed in this world.
inline bool fits(std::string_view name, bool placedOnWater, bool worldTakesWaterDecor)
{
    return worldTakesWaterDecor || !belongsToWater(name, placedOnWater);
}

}
