#pragma once

#include <memory>

namespace dioravel {

class Node;

class HalfWorldScene;

namespace VillageScene {

// The camera's overlays: a dark vignette, four drifting light shafts and floating dust. Returns
// the node that holds the shafts, whose alpha is the sunlight they show.
std::shared_ptr<Node> addAtmosphere(HalfWorldScene& scene);

}

}
