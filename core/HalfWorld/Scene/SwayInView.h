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
    // Takes a sprite as it stands now: with its effect, the sway it holds only near the view, and
    // its frame in the scene; without one, it is let go.
    void take(const std::shared_ptr<SpriteNode>& sprite);
    // Gives each held sprite whose frame meets `near` (the view grown by some room, scene units)
    // its sway, and takes it from the others.
    void show(const Rect& near);

private:
    struct Swaying {
        std::shared_ptr<SpriteNode> sprite;
        std::shared_ptr<Effect> effect;
        Rect frame;
    };
    std::vector<Swaying> m_swaying;
    // The rectangle last shown, while no sprite came or changed since.
    std::optional<Rect> m_shown;
};

}
