#pragma once

#include "platform/stage/ActionState.h"
#include "platform/stage/Node.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace dioravel {

// The life of a particle that one action moves on with many others, rather than an action on
// each: a frame then steps a single node for all of them, and reads nothing of theirs but what
// it changes. Counts its time as a timed action of the same duration would, run on the node
// before it joins the scene: the first step takes no time.
class LifeClock {
public:
    explicit LifeClock(double duration = 0)
        : m_clock { 0, duration }
    {
    }

    // Whether the life is over after dt more seconds of it.
    bool advance(double dt)
    {
        m_first.take(dt);
        return m_clock.advance(dt);
    }
    double elapsed() const { return m_clock.elapsed; }

private:
    ActionClock m_clock;
    FirstStep m_first;
};

// What a step of particles last found of their emitter: the first `count` of them were its
// children when it had last lost one at `leftAt`. Until it loses another they still are, and a
// step need not read their nodes to know it.
struct EmitterWatch {
    const Node* emitter = nullptr;
    Node::Revision leftAt = 0;
    std::size_t count = 0;
};

// Steps each particle still under the emitter, in the order they were born, and takes away those
// whose life is over, as their own actions' last step would. A particle has its `node`, a flag
// `bornThisFrame` (its first step comes at the next frame, as for an action run by a block) and
// `step(dt, shown...)`, whether its life is over after dt more seconds. The watch is the one the
// previous step on these particles left.
template<typename Particle, typename... Shown>
void stepParticles(std::vector<Particle>& particles, EmitterWatch& watch, const Node& emitter, double dt, const Shown&... shown)
{
    const bool unchanged = watch.emitter == &emitter && watch.leftAt == emitter.childLeftAt();
    const std::size_t known = unchanged ? watch.count : 0;
    std::size_t kept = 0;
    // The nodes a step may move, each on the heap apart, are asked for a few particles ahead.
    constexpr std::size_t ahead = 8;
    for (std::size_t i = 0; i < std::min(ahead, particles.size()); ++i)
        Node::prefetch(particles[i].node.get(), 160);
    for (std::size_t i = 0; i < particles.size(); ++i) {
        if (i + ahead < particles.size())
            Node::prefetch(particles[i + ahead].node.get(), 160);
        Particle& particle = particles[i];
        // A particle taken away by anything else is left to it.
        if (i >= known && particle.node->parent() != &emitter)
            continue;
        bool over = !std::exchange(particle.bornThisFrame, false) && particle.step(dt, shown...);
        if (over) {
            particle.node->removeFromParent();
            continue;
        }
        // Until the first to go, each stays where it is.
        if (kept != i)
            particles[kept] = std::move(particle);
        ++kept;
    }
    particles.resize(kept);
    watch = { &emitter, emitter.childLeftAt(), kept };
}

}
