/*
 * Turns an art's canvases into textures and keeps the node moving through an endless chain of
 * cycles. The chain shares one Creature, whose generator supplies the draws, so the order of those
 * draws decides what a given seed plays. A cycle idles, then may walk or act, and its last step
 * builds the next cycle under the same action key.
 */
#include "core/HalfWorld/Library/PropAnimator.h"

#include "core/Primitives/SeededRNG.h"
#include "platform/stage/Action.h"

#include <algorithm>
#include <cmath>

namespace dioravel {

namespace {

constexpr std::string_view key = "character";
constexpr double idleFrame = 0.7;
constexpr double walkFrame = 0.16;
constexpr double actionFrame = 1.1;
constexpr double walkSpeed = 9; // world pixels a second

struct Creature {
    SeededRNG rng;
    double home;
    double facing;
    double wander;
    std::vector<TexturePtr> idle, walk, action;
    // Weak because the node's running actions hold the Creature; a strong pointer back would keep
    // both alive forever.
    std::weak_ptr<SpriteNode> node;

    double halfOpen() { return rng.realUpTo(0, 1); }
    double closed(double a, double b) { return rng.realThrough(a, b); }
    double sign() { return ((rng.next() >> 17) & 1) ? -1 : 1; }
};

Action showIdle(const std::shared_ptr<Creature>& c)
{
    return Action::run([c] {
        if (auto node = c->node.lock())
            node->setTexture(c->idle.front());
    });
}

// One cycle, its draws made when it is about to start; it starts the next one when it ends.
Action cycle(const std::shared_ptr<Creature>& c)
{
    std::vector<Action> steps;
    double d = c->closed(2.5, 5.5);
    steps.push_back(Action::repeat(Action::animate(c->idle, idleFrame), std::max(1, int(d / 1.4))));
    // One draw picks the ending: below 0.55 a walk, below 0.85 the action, else more idling. A
    // creature that cannot walk acts on anything below 0.85.
    double x = c->halfOpen();
    std::shared_ptr<SpriteNode> node = c->node.lock();
    if (c->wander > 0 && c->walk.size() >= 2 && x < 0.55) {
        double dx = node ? node->position().x - c->home : 0;
        double dir = c->sign();
        // Past half the wander range the random direction is overruled toward home: with wander 20
        // and dx 12, dir becomes -1.
        if (std::abs(dx) > c->wander / 2)
            dir = dx > 0 ? -1 : 1;
        double dist = c->closed(5, std::max(c->wander, 6.0));
        double duration = dist / walkSpeed;
        // Art drawn facing left has facing -1, so walking left gives scale 1 and no mirroring.
        double scale = dir * c->facing;
        steps.push_back(Action::run([c, scale] {
            if (auto n = c->node.lock())
                n->setXScale(scale);
        }));
        // Rounds up so the steps outlast the move: 18 pixels take 2 s, four frames last 0.64 s,
        // giving 4 loops.
        int rounds = int(duration / (walkFrame * double(c->walk.size()))) + 1;
        steps.push_back(Action::group({ Action::moveBy(dir * dist, 0, duration), Action::repeat(Action::animate(c->walk, walkFrame), rounds) }));
        steps.push_back(showIdle(c));
    } else if (!c->action.empty() && x < 0.85) {
        steps.push_back(Action::animate(c->action, actionFrame));
        steps.push_back(showIdle(c));
    }
    steps.push_back(Action::run([c] {
        if (auto n = c->node.lock())
            n->run(cycle(c), key);
    }));
    return Action::sequence(std::move(steps));
}

}

void PropAnimator::run(const std::shared_ptr<SpriteNode>& node, const PropArt& art, std::int64_t seed, const MakeTexture& texture)
{
    if (!art.anim)
        return;
    std::map<std::string, std::vector<TexturePtr>> states;
    for (const auto& [name, canvases] : art.anim->states) {
        std::vector<TexturePtr>& list = states[name];
        for (const std::shared_ptr<Canvas>& canvas : canvases)
            list.push_back(texture(*canvas));
    }
    auto idle = states.find("idle");
    if (idle == states.end() || idle->second.empty())
        return;
    // Stops an earlier walk before the position is read as home.
    node->removeAction(key);
    // A missing walk or action state becomes an empty list here, which cycle() tests for.
    auto c = std::make_shared<Creature>(Creature { SeededRNG(std::uint64_t(seed) + 20973), node->position().x, art.anim->facesRight ? 1.0 : -1.0,
        art.anim->wander, idle->second, states["walk"], states["action"], node });
    node->setTexture(c->idle.front());
    double delay = c->closed(0, 1.5);
    node->run(Action::sequence({ Action::wait(delay), Action::run([c] {
                                    if (auto n = c->node.lock())
                                        n->run(cycle(c), key);
                                }) }),
        key);
}

}
