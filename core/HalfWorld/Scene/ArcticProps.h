#pragma once

#include "core/HalfWorld/Foundation/PaintContext.h"
#include "core/HalfWorld/Foundation/PlacedItem.h"

#include <vector>

// The fixed props of the built-in arctic world.
namespace dioravel::ArcticProps {

// Every prop at its feet for a tile size, drawn with the context's palette.
std::vector<PlacedItem> items(double tile, const PaintContext& paint);
// The standing stone.
PropArt standingStone(const PaintContext& paint);

}
