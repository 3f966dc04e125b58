#pragma once

#include <memory>

namespace dioravel {
class KestrowAmbienceLoader;
class ScenePlugin;
}

// The campus life's part of the pre-rendered campus world: a depth-sorted campus life on the
// scene, started with the scene's own baked world, and every frame given the camera's view and
// the avatar's feet to keep clear of.
namespace dioravel::CampusLife {

// The campus data come from `loader`, which must outlive every scene; null takes the shared one
// when a campus world is first shown.
std::shared_ptr<const ScenePlugin> plugin(KestrowAmbienceLoader* loader = nullptr);

}
