#pragma once

#include <memory>

namespace dioravel {
class ScenePlugin;
}

// Ambient life's part of the top-down scene: every world but a pre-rendered one gets its life
// on its first frame, once the camera stands, and steps it every frame after.
namespace dioravel::AmbientLife {

std::shared_ptr<const ScenePlugin> plugin();

}
