#pragma once

#include "tools/library-painter/Kit.h"

namespace dioravel::LibraryPainter {

// Trees, plants, rocks and water plants.
std::vector<Asset> flora();
// Fences, mailboxes, wells, signs, lights and the other things people put up.
std::vector<Asset> things();
// Creatures of the ambient life, its effects and the sky.
std::vector<Asset> life();

}
