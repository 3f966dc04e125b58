#include "core/HalfWorld/Scene/GlowFlickers.h"
#include "platform/stage/Action.h"
#include "platform/stage/Scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace dioravel;

namespace {

constexpr double levels = 6;

// The flicker as a repeated pair of timed changes on the glow itself.
Action ownFlicker(double low, double high, double duration)
{
    auto fade = [duration](double from, double to) {
        return Action::customAction(duration, [=](Node& node, double elapsed) {
            node.setAlpha(GlowFlickers::inSteps(from + (to - from) * elapsed / duration, levels));
        });
    };
    return Action::repeatForever(Action::sequence({ fade(high, low), fade(low, high) }));
}

}

// Each glow shows, frame by frame, exactly the alpha its own repeated fade would have given it,
// whether it joins before the first frame, from a block while a frame's actions run (before the
// flickers' node steps or after it), or between frames; and after a stall of many fades. A glow
// taken away is left as it was.
TEST(GlowFlickers, StepEachGlowAsItsOwnRepeatedFadeWould)
{
    struct Case {
        const char* name;
        std::function<double(int)> frameTime; // seconds since the first frame
    };
    const Case cases[] = {
        { "steady", [](int f) { return f / 30.0; } },
        { "uneven", [](int f) { return f / 30.0 + (f % 3) * 0.011 - (f % 7 == 0 ? 0.02 : 0); } },
        { "a stall of several fades", [](int f) { return f / 30.0 + (f >= 60 ? 7.37 : 0); } },
    };
    struct Glow {
        double low, high, duration;
        int joins; // 0: before the first frame; else during or before that frame
        bool byBlock;
        bool beforeTheFlickers;
    };
    const Glow glows[] = {
        { 0.26, 0.33, 0.83, 0, false, false },
        { 0.22, 0.34, 1.91, 0, false, false },
        { 0.12, 0.4, 1.3, 10, true, true },
        { 0.2, 0.3, 1.05, 11, true, false },
        { 0.1, 0.5, 0.9, 20, false, false },
    };
    constexpr int frames = 150;
    constexpr int takenAway = 100; // the first glow, with its twin
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto scene = std::make_shared<Scene>(Size { 10, 10 });
        // Blocks on a node stepped before the flickers' node and on one stepped after it.
        auto before = std::make_shared<Node>();
        scene->addChild(before);
        GlowFlickers flickers;
        scene->addChild(flickers.node());
        auto after = std::make_shared<Node>();
        scene->addChild(after);

        std::vector<std::shared_ptr<Node>> flickering, twins;
        auto join = [&](const Glow& glow) {
            auto flickered = std::make_shared<Node>();
            auto twin = std::make_shared<Node>();
            twin->run(ownFlicker(glow.low, glow.high, glow.duration));
            scene->addChild(twin);
            scene->addChild(flickered);
            flickers.add(flickered, glow.low, glow.high, glow.duration, levels);
            flickering.push_back(flickered);
            twins.push_back(twin);
        };
        for (const Glow& glow : glows) {
            if (glow.joins == 0)
                join(glow);
        }
        for (int f = 0; f < frames; ++f) {
            for (const Glow& glow : glows) {
                if (glow.joins != f || f == 0)
                    continue;
                if (glow.byBlock)
                    (glow.beforeTheFlickers ? before : after)->run(Action::run([&join, glow] { join(glow); }));
                else
                    join(glow);
            }
            if (f == takenAway) {
                flickering[0]->removeFromParent();
                twins[0]->removeFromParent();
            }
            scene->step(c.frameTime(f));
            for (std::size_t g = 0; g < flickering.size(); ++g)
                ASSERT_EQ(flickering[g]->alpha(), twins[g]->alpha()) << "glow " << g << ", frame " << f;
        }
    }
}
