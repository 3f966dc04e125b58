#pragma once

#include "platform/stage/ActionState.h"
#include "platform/stage/Node.h"

#include <memory>
#include <vector>

namespace dioravel {

// Glows that flicker: each one's alpha goes from its high down to its low over its duration and
// back up, over and over, in steps of a few 255ths. One action on one node steps them all, as
// that pair of timed changes repeated on each glow would, rather than an action on each: a lava
// lake has dozens of glows, and each one's nested actions cost a frame more than its flicker.
class GlowFlickers {
public:
    GlowFlickers();

    // The node whose action steps the glows. It belongs beside them, under the same parent, so
    // that their time runs at the same speed.
    const std::shared_ptr<Node>& node() const { return m_node; }
    // Flickers `glow` in steps of `levels` 255ths, its first step coming when an action run on
    // it now would take its first; a glow taken from beside the node is left alone from then on,
    // and so is one whose duration is not above zero.
    void add(std::shared_ptr<Node> glow, double low, double high, double duration, double levels);

    // An alpha to the nearest step of `levels` 255ths.
    static double inSteps(double alpha, double levels);

private:
    struct Flicker {
        std::shared_ptr<Node> glow;
        double low = 0;
        double high = 0;
        double levels = 0;
        ActionClock fade {};
        bool rising = false;

        void step(double dt);
    };

    std::shared_ptr<Node> m_node;
    std::shared_ptr<std::vector<Flicker>> m_flickers;
};

}
