#pragma once

#include "core/HalfWorld/Scene/ScenePlugins.h"

namespace dioravel {
class ThemePreviews;
}

// The one hand-over of the top-down worlds: the ground renderer and the world list (the
// pre-rendered worlds, the village's ground) are installed here, and the parts built above the
// scene (the village's props, decorations and frame step, ambient and campus life) are given from
// here to whoever makes a world. The program, the benchmarks and the tools call install() once,
// before the first top-down world is made, and give every world the same plug-ins, so that a
// world made anywhere is made alike.
namespace dioravel::HalfWorlds {

void install();
// The built-in parts built above the scene, a new list on each call.
ScenePlugins::List plugins();
// The program's world previews, stored in WorldLibrary::folder(), with the built-in parts.
ThemePreviews& previews();

}
