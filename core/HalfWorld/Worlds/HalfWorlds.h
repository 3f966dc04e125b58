#pragma once

// The one hand-over of the top-down worlds: the parts built above the scene, the ground renderer
// and the world list (the pre-rendered worlds, the village's ground, props, decorations and frame
// step) are installed here. The program, the benchmarks and the tools call it once, before the
// first top-down world is made, so that a world made anywhere is made alike.
namespace dioravel::HalfWorlds {

void install();

}
