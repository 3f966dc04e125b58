#include "core/HalfWorld/Village/VillageLamps.h"

#include "core/HalfWorld/Scene/HalfWorldScene.h"
#include "core/HalfWorld/Scene/SceneNodes.h"
#include "core/HalfWorld/Village/VillageSceneNodes.h"
#include "platform/runloop/RandomSource.h"
#include "platform/stage/ActionState.h"

#include <algorithm>
#include <cmath>

namespace dioravel::VillageScene {

// A lamp's glow flickers: it takes a brightness drawn at random and holds it for a time drawn at
// random, over and over, as such a sequence run forever on it would.
struct Lamp {
    static constexpr double dimmest = 0.55, brightest = 0.85;
    static constexpr double shortest = 0.04, longest = 0.20;

    std::shared_ptr<Node> node;
    ActionClock held {};
    FirstStep first {};

    void flicker(RandomSource& random)
    {
        node->setAlpha(random.uniform(dimmest, brightest));
        held = { 0, std::max(0.0, random.uniform(shortest, longest)) };
    }
    void step(RandomSource& random, double dt)
    {
        if (first.take(dt))
            flicker(random);
        while (held.advance(dt))
            flicker(random);
    }
};

// One action flickers every lamp of the scene, rather than one on each; it runs where the first
// lamp's own would have, in the scene's order of actions, so that the lamps draw from the random
// source in the same turn as before.
void addGlow(HalfWorldScene& scene, std::shared_ptr<std::vector<Lamp>>& lamps, Point at, double z)
{
    static const TexturePtr glow = [] {
        Canvas canvas(52, 52);
        for (int y = 0; y < 52; ++y) {
            for (int x = 0; x < 52; ++x) {
                double d = std::hypot(x + 0.5 - 26, y + 0.5 - 26) / 26;
                std::uint8_t alpha = d < 0.3 ? 110 : d < 0.6 ? 60
                    : (d < 1 && (x + y) % 2 == 0)            ? 34
                                                             : 0;
                canvas.set(x, y, { 255, 200, 106, alpha });
            }
        }
        return SceneNodes::texture(canvas);
    }();
    auto sprite = std::make_shared<SpriteNode>(glow);
    sprite->setBlendMode(BlendMode::add);
    sprite->setPosition({ at.x, mapHeight(scene) - at.y });
    sprite->setZPosition(z);
    sprite->setAlpha(0.7);
    if (!lamps) {
        lamps = std::make_shared<std::vector<Lamp>>();
        RandomSource& random = scene.random();
        auto flickering = std::make_shared<Node>();
        flickering->run(Action::everyFrame([lamps = lamps, &random](Node&, double dt) {
            for (Lamp& lamp : *lamps)
                lamp.step(random, dt);
        }));
        scene.addChild(tagged(flickering, "effects"));
    }
    lamps->push_back({ sprite });
    scene.addChild(tagged(sprite, "effects"));
}

}
