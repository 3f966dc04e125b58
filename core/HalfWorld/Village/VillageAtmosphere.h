#pragma once

namespace dioravel {

class HalfWorldScene;

namespace VillageScene {

// The camera's overlays: a dark vignette, four drifting light shafts and floating dust.
void addAtmosphere(HalfWorldScene& scene);

}

}
