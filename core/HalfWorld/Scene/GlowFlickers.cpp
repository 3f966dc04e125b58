#include "core/HalfWorld/Scene/GlowFlickers.h"

#include "platform/stage/Action.h"

#include <cmath>
#include <utility>

namespace dioravel {

GlowFlickers::GlowFlickers()
    : m_node(std::make_shared<Node>())
    , m_flickers(std::make_shared<std::vector<Flicker>>())
{
    m_node->run(Action::everyFrame([flickers = m_flickers](Node& node, double dt) {
        std::erase_if(*flickers, [&](const Flicker& flicker) { return flicker.glow->parent() != node.parent(); });
        for (Flicker& flicker : *flickers)
            flicker.step(dt);
    }));
}

double GlowFlickers::inSteps(double alpha, double levels)
{
    return std::round(alpha * 255 / levels) * levels / 255;
}

void GlowFlickers::add(std::shared_ptr<Node> glow, double low, double high, double duration, double levels)
{
    if (!(duration > 0))
        return;
    // Joining by an action of the node's own, after the one that steps the others, the glow
    // takes its first step, which takes no time, in the frame its own action would have: the
    // next one, even when it is added by a block while this frame's actions run.
    Flicker flicker { std::move(glow), low, high, levels, { 0, duration } };
    m_node->run(Action::run([flickers = m_flickers, flicker = std::move(flicker)] {
        flickers->push_back(flicker);
        flickers->back().step(0);
    }));
}

void GlowFlickers::Flicker::step(double dt)
{
    // The time a fade leaves over in a frame goes on to the next one.
    for (;;) {
        bool done = fade.advance(dt);
        double from = rising ? low : high;
        double to = rising ? high : low;
        glow->setAlpha(inSteps(from + (to - from) * fade.elapsed / fade.duration, levels));
        if (!done)
            return;
        rising = !rising;
        fade.elapsed = 0;
    }
}

}
