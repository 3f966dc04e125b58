#pragma once

#include "platform/stage/Geometry.h"
#include "platform/stage/SpriteNode.h"

#include <memory>
#include <optional>
#include <vector>

namespace dioravel {

// The swaying props hold their sway only while they stand near the view. A sprite off the screen
// shows nothing with or without it, and one with it costs the renderer a look at its pose every
// frame: of a village's two hundred, the screen shows a few dozen. Main thread only, like the
// scene.
class SwayInView {
public:
    // The room around the view in which props sway already: more than the camera's step between
    // frames, so that a prop coming in sways from its first shown pixel.
    static constexpr double margin = 64;

    // Takes a sprite as it stands now: with its effect, the sway it holds only near the view, and
    // its frame in the scene; without one, it is let go.
    void take(const std::shared_ptr<SpriteNode>& sprite);
    // Gives each held sprite whose frame meets the view (scene units) grown by the margin its
    // sway, and takes it from the others.
    void show(const Rect& view);

private:
    struct Swaying {
        std::shared_ptr<SpriteNode> sprite;
        std::shared_ptr<Effect> effect;
        Rect frame;
    };
    std::vector<Swaying> m_swaying;
    // The view last shown, while no sprite came or changed since.
    std::optional<Rect> m_shown;
};

}
