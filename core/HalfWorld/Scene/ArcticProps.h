#pragma once

#include "core/HalfWorld/Foundation/PlacedItem.h"

#include <vector>

// The fixed props of the built-in arctic world.
namespace dioravel::ArcticProps {

// Every prop at its feet for a tile size, drawn with this thread's palette.
std::vector<PlacedItem> items(double tile);
// The standing stone.
PropArt standingStone();

}
