#pragma once

#include <memory>

namespace dioravel {
class ScenePlugin;
}

// The built-in village's hand-over: the modules below it (the ground renderer and the top-down
// scene) draw the village through what it gives them here.
namespace dioravel::Village {

// Registers the village ground painter with the ground renderer. Call once at start-up, before the
// first village is drawn.
void installGround();
// The village's part of the top-down scene: its props, decorations, frame step and preview props,
// for a world of the village layout.
std::shared_ptr<const ScenePlugin> plugin();

}
