#pragma once

#include "platform/stage/Geometry.h"

namespace dioravel {

class HalfWorldScene;

// What only the village has in its top-down scene: its props placed with their shadows, glows,
// chimney smoke, blockers and tree crowns, the mill wheel with its spray, the animated waterfall,
// glints on open water, five butterflies and three camera overlays (vignette, light shafts, dust).
// Main thread only, like the scene.
namespace VillageScene {

// Every item of the village list as a sprite, then the mill wheel.
void placeProps(HalfWorldScene& scene);
// The waterfall, the camera overlays and the butterflies, once per scene, before the camera is
// attached.
void addDecorations(HalfWorldScene& scene);
// One frame: glints and butterflies; dt is the frame's time step in seconds.
void update(HalfWorldScene& scene, double dt);

// Where a butterfly flies t seconds into its flight from its home, in world pixels.
Point butterflyPosition(Point home, double t);

}

}
