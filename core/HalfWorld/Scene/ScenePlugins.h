#pragma once

#include "core/HalfWorld/Foundation/PlacedItem.h"

#include <memory>
#include <vector>

namespace dioravel {

class HalfWorldScene;
struct WorldMap;
struct WorldSpec;

// A part of the top-down worlds built above the scene that plugs into it: the built-in village,
// ambient life and campus life. Every scene asks each part it was given that serves its world at
// fixed points of its life; a part keeps the default where it has nothing to add.
class ScenePlugin {
public:
    virtual ~ScenePlugin() = default;

    // Whether it takes part in a world of this spec.
    virtual bool serves(const WorldSpec& spec) const = 0;
    // Its props of the map as a still picture shows them, at their feet; none by default.
    virtual std::vector<PlacedItem> items(const WorldMap& map) const;
    // Puts its props in the scene (sprites, occluders, blockers, tree crowns); whether it did, in
    // which case the scene places none of its own.
    virtual bool placeProps(HalfWorldScene& scene) const;
    // Once per scene, when the avatar stands and before the camera is attached; on the thread that
    // prepares the scene, which may not be the main one.
    virtual void decorate(HalfWorldScene& scene) const;
    // Once per scene, on the main thread when it is first presented: what must be started there,
    // such as work that answers on the main queue and changes the scene.
    virtual void presented(HalfWorldScene& scene) const;
    // Every frame; dt is the frame's time step in seconds.
    virtual void update(HalfWorldScene& scene, double dt) const;
};

// The parts a top-down scene, still picture or preview is given by whoever makes it
// (HalfWorlds::plugins() for the program, the benchmarks and the tools).
namespace ScenePlugins {

using List = std::vector<std::shared_ptr<const ScenePlugin>>;

// The parts of the list that serve a world of this spec, in the list's order.
List serving(const List& plugins, const WorldSpec& spec);

}

}
