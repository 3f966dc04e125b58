#include "core/HalfWorld/Village/VillageMillWheel.h"

#include "core/HalfWorld/Buildings/WaterWheel.h"
#include "core/HalfWorld/Scene/HalfWorldScene.h"
#include "core/HalfWorld/Scene/SceneNodes.h"
#include "core/HalfWorld/Village/VillageSceneNodes.h"
#include "core/HalfWorld/Village/VillageSmoke.h"
#include "platform/stage/ActionState.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace dioravel::VillageScene {

namespace {

constexpr double wheelFrameTime = 0.09;
constexpr int wheelRadius = 38;

const std::vector<TexturePtr>& wheelTextures()
{
    static const std::vector<TexturePtr> textures = [] {
        std::vector<TexturePtr> made;
        for (const Canvas& frame : Buildings::wheelFrames(wheelRadius))
            made.push_back(SceneNodes::texture(frame));
        return made;
    }();
    return textures;
}

// A puff of spray from the mill wheel, over and over: after its delay it fades in to sprayPeak
// over sprayRise seconds while it grows to sprayLargest times its size over sprayGrow, fades out
// over sprayFall and shrinks back to spraySmallest at once, as that sequence of timed actions run
// forever on it would: each change goes from what the node shows when it begins, and the time a
// change leaves over in a frame goes on to the next.
struct SprayPuff {
    static constexpr double sprayPeak = 0.8, sprayRise = 0.15;
    static constexpr double sprayLargest = 1.4, sprayGrow = 0.5;
    static constexpr double sprayFall = 0.35;
    static constexpr double spraySmallest = 0.6;
    enum class Phase { waiting,
        rising,
        fading };

    std::shared_ptr<Node> node;
    double delay = 0;
    Phase phase = Phase::waiting;
    ActionClock clock {};
    ActionClock growth {};
    bool fadingIn = false;
    bool growing = false;
    double alphaFrom = 0;
    Point scaleFrom {};
    FirstStep first {};

    // A linear change's progress on its clock.
    static double progress(bool done, const ActionClock& clock) { return done ? 1 : clock.elapsed / clock.duration; }

    void step(double dt)
    {
        if (first.take(dt))
            clock = { 0, delay };
        for (;;) {
            switch (phase) {
            case Phase::waiting:
                if (!clock.advance(dt))
                    return;
                phase = Phase::rising;
                clock = { 0, sprayRise };
                growth = { 0, sprayGrow };
                fadingIn = growing = true;
                alphaFrom = node->alpha();
                scaleFrom = { node->xScale(), node->yScale() };
                break;
            case Phase::rising: {
                // Both changes take the frame's whole time; the rise ends with the later, with
                // the less time left over.
                double left = dt;
                if (fadingIn) {
                    double time = dt;
                    bool done = clock.advance(time);
                    node->setAlpha(timedValue(alphaFrom, sprayPeak, progress(done, clock)));
                    fadingIn = !done;
                    if (done)
                        left = std::min(left, time);
                }
                if (growing) {
                    double time = dt;
                    bool done = growth.advance(time);
                    double grown = progress(done, growth);
                    node->setXScale(timedValue(scaleFrom.x, sprayLargest, grown));
                    node->setYScale(timedValue(scaleFrom.y, sprayLargest, grown));
                    growing = !done;
                    if (done)
                        left = std::min(left, time);
                }
                if (fadingIn || growing)
                    return;
                dt = left;
                phase = Phase::fading;
                clock = { 0, sprayFall };
                alphaFrom = node->alpha();
                break;
            }
            case Phase::fading: {
                bool done = clock.advance(dt);
                node->setAlpha(timedValue(alphaFrom, 0, progress(done, clock)));
                if (!done)
                    return;
                node->setScale(spraySmallest);
                phase = Phase::waiting;
                clock = { 0, delay };
                break;
            }
            }
        }
    }
};

}

void addMillWheel(HalfWorldScene& scene, Point at)
{
    double height = mapHeight(scene);
    const std::vector<TexturePtr>& frames = wheelTextures();
    auto wheel = std::make_shared<SpriteNode>(frames.front());
    wheel->setPosition({ std::round(at.x), height - std::round(at.y) });
    wheel->setZPosition(at.y + 30);
    wheel->run(Action::repeatForever(Action::animate(frames, wheelFrameTime)));
    scene.addChild(tagged(wheel, "props"));
    // One action puffs the three, rather than one on each.
    auto spray = std::make_shared<std::vector<SprayPuff>>();
    auto spraying = std::make_shared<Node>();
    spraying->run(Action::everyFrame([spray](Node&, double dt) {
        for (SprayPuff& puff : *spray)
            puff.step(dt);
    }));
    scene.addChild(tagged(spraying, "effects"));
    for (int k = 0; k < 3; ++k) {
        auto puff = std::make_shared<SpriteNode>(puffTexture());
        puff->setPosition({ at.x - 22 + 18 * k, height - at.y - 34 });
        puff->setZPosition(at.y + 31);
        puff->setAlpha(0);
        spray->push_back({ puff, 0.2 * k });
        scene.addChild(tagged(puff, "effects"));
    }
}

}
