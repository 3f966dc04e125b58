#pragma once

#include "core/HalfWorld/Foundation/PropArt.h"

namespace dioravel {

// A prop standing in a world: its art with the foot at (x, y) in world pixels, y down.
struct PlacedItem {
    PropArt art;
    double x = 0;
    double y = 0;
};

}
