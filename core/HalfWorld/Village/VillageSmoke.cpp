#include "core/HalfWorld/Village/VillageSmoke.h"

#include "core/HalfWorld/Scene/HalfWorldScene.h"
#include "core/HalfWorld/Scene/LifeClock.h"
#include "core/HalfWorld/Scene/SceneNodes.h"
#include "core/HalfWorld/Scene/WorldRect.h"
#include "core/HalfWorld/Village/VillageSceneNodes.h"
#include "core/Primitives/RoundHalfAway.h"
#include "platform/runloop/RandomSource.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace dioravel::VillageScene {

namespace {

constexpr double chimneyZ = 16000;

constexpr int puffSide = 14;

// A chimney puff's rise: up and aside, slowing to a stop (1 - (1 - f)^2), growing from 0.6 to
// 2.4 times its size and fading from 0.75 to nothing, linearly, over 3.4 s.
struct PuffRise {
    static constexpr double seconds = 3.4;
    static constexpr double firstScale = 0.6, lastScale = 2.4;
    static constexpr double firstAlpha = 0.75;

    Point start;
    double dx = 0;
    double dy = 0;

    Point positionAt(double elapsed) const
    {
        double f = std::clamp(elapsed / seconds, 0.0, 1.0);
        double eased = 1 - (1 - f) * (1 - f);
        return { start.x + dx * eased, start.y + dy * eased };
    }
    double scaleAt(double elapsed) const
    {
        return firstScale + (lastScale - firstScale) * std::clamp(elapsed / seconds, 0.0, 1.0);
    }
    void place(Node& node, double elapsed) const
    {
        node.setPlacement(positionAt(elapsed), firstAlpha * (1 - std::clamp(elapsed / seconds, 0.0, 1.0)), scaleAt(elapsed));
    }
    // Where a puff stands and how big it is, to the whole pixel: it changes when this does,
    // taking its fade along then; in between it would only fade by a level or two.
    struct Whole {
        double x = 0;
        double y = 0;
        double side = 0;

        bool operator==(const Whole&) const = default;
    };
    Whole wholeAt(double elapsed) const
    {
        Point at = positionAt(elapsed);
        return { roundHalfAway(at.x), roundHalfAway(at.y), roundHalfAway(puffSide * scaleAt(elapsed)) };
    }
};

}

const TexturePtr& puffTexture()
{
    static const TexturePtr texture = [] {
        Canvas puff(puffSide, puffSide);
        for (int y = 0; y < puffSide; ++y) {
            for (int x = 0; x < puffSide; ++x) {
                double dx = x - 6.5;
                double dy = y - 6.5;
                double ratio = std::sqrt(dx * dx + dy * dy) / 6.5;
                if (!(ratio < 1))
                    continue;
                std::uint8_t alpha = ratio < 0.7 ? 230 : (x + y) % 2 == 0 ? 160
                                                                          : 0;
                RGBA colour = dx + dy < -2 ? RGBA { 246, 244, 238, alpha } : RGBA { 216, 214, 208, alpha };
                puff.set(x, y, colour);
            }
        }
        return SceneNodes::texture(puff);
    }();
    return texture;
}

void addSmoke(HalfWorldScene& scene, Point at)
{
    RandomSource& random = scene.random();
    double height = mapHeight(scene);
    struct Puff {
        std::shared_ptr<Node> node;
        PuffRise rise;
        LifeClock clock { PuffRise::seconds };
        bool bornThisFrame = true;
        // The time into its rise it shows, or would show had it been stepped while far from
        // the view, and how it looks then; and whether its node is yet to be placed so.
        double placedAt = 0;
        PuffRise::Whole shown = rise.wholeAt(0);
        bool stale = false;

        // Whether the puff is over after dt more seconds. One beyond `near` shows nothing: it
        // rises on without its node, which takes its place again when it comes near, before
        // it can show.
        bool step(double dt, const Rect& near)
        {
            bool done = clock.advance(dt);
            if (const PuffRise::Whole now = rise.wholeAt(clock.elapsed()); now != shown) {
                placedAt = clock.elapsed();
                shown = now;
                stale = true;
            }
            if (stale && WorldRect::contains(near, rise.positionAt(placedAt))) {
                rise.place(*node, placedAt);
                stale = false;
            }
            return done;
        }
    };
    // The chimney's puffs, each a child of the scene, risen on by one action.
    auto puffs = std::make_shared<std::vector<Puff>>();
    std::weak_ptr<Node> weakScene = scene.shared_from_this();
    auto spawn = [weakScene, puffs, at, height, &random] {
        auto owner = weakScene.lock();
        if (!owner)
            return;
        auto puff = std::make_shared<SpriteNode>(puffTexture());
        puff->setZPosition(chimneyZ);
        double dx = random.uniform(14, 26);
        double dy = random.uniform(46, 64);
        PuffRise rise { { at.x, height - at.y }, dx, dy };
        rise.place(*puff, 0);
        puffs->push_back({ puff, rise });
        owner->addChild(tagged(puff, "effects"));
    };
    scene.run(Action::repeatForever(Action::sequence({ Action::run(spawn), Action::wait(0.4, 0.7, random) })));
    scene.run(Action::everyFrame([puffs, watch = EmitterWatch {}](Node& owner, double dt) mutable {
        stepParticles(*puffs, watch, owner, dt, static_cast<const HalfWorldScene&>(owner).nearView());
    }));
}

}
