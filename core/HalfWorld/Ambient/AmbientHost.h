#pragma once

#include "platform/stage/Geometry.h"

#include <optional>
#include <span>

namespace dioravel {

class Node;
class RandomSource;
struct WorldSpec;
struct WorldMap;

// What ambient life reads of the top-down scene it fills and where it puts its nodes. The scene
// is held weakly: once it is gone, world() and camera() give null and nothing is shown.
class AmbientHost {
public:
    virtual ~AmbientHost() = default;

    // The scene root, whose children show map point (x, y) at (x, H - y); null once gone.
    virtual Node* world() = 0;
    // The camera node: its children move with the view, in view-centred points; null once gone.
    virtual Node* camera() = 0;
    virtual const WorldSpec& spec() const = 0;
    virtual const WorldMap& map() const = 0;
    // The camera's position in scene points and the view's size.
    virtual Point cameraPosition() const = 0;
    virtual Size viewSize() const = 0;
    // The avatar's feet, map pixels.
    virtual Point hero() const = 0;
    // The footprints of props that nothing may overlap, map pixels.
    virtual std::span<const Rect> blockers() const = 0;
    // The shared sky's darkness 0...1; none when the sky is switched off.
    virtual std::optional<double> skyNight() const = 0;
    virtual RandomSource& random() = 0;
};

}
