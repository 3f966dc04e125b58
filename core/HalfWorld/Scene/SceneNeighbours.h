#pragma once

#include "core/HalfWorld/Foundation/PlacedItem.h"

#include <functional>
#include <memory>
#include <vector>

namespace dioravel {

class HalfWorldScene;
struct WorldMap;

// What the top-down scene asks of the modules above or beside it that are built after it: they
// register here before the first scene is made. Each hook left empty is a part of the world that
// is not there yet; the scene then does without it and says so once in the debug log.
struct SceneNeighbours {
    // All props of a generated world, at their feet.
    std::function<std::vector<PlacedItem>(const WorldMap&)> placeProps;
    // The given items plus set dressing around the large ones.
    std::function<std::vector<PlacedItem>(std::vector<PlacedItem>, const WorldMap&)> dress;
    // The village's whole prop step: sprites, occluders, blockers and tree crowns.
    std::function<void(HalfWorldScene&)> placeVillageProps;
    // The village's waterfall, light overlays and butterflies.
    std::function<void(HalfWorldScene&)> addVillageDecorations;
    // The village's frame step (glints, butterflies), with the time step.
    std::function<void(HalfWorldScene&, double)> updateVillage;

    static SceneNeighbours& shared();
};

}
