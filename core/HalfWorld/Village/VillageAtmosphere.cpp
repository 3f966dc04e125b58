#include "core/HalfWorld/Village/VillageAtmosphere.h"

#include "core/HalfWorld/Scene/HalfWorldScene.h"
#include "core/HalfWorld/Scene/LifeClock.h"
#include "core/HalfWorld/Scene/SceneNodes.h"
#include "core/HalfWorld/Scene/WholeDrift.h"
#include "core/HalfWorld/Village/VillageSceneNodes.h"
#include "core/Primitives/RoundHalfAway.h"
#include "platform/runloop/RandomSource.h"
#include "platform/stage/ActionState.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace dioravel::VillageScene {

namespace {

constexpr double dustZ = 27000;
constexpr double shaftZ = 28000;
constexpr double vignetteZ = 29000;

constexpr double dustRate = 9; // motes a second
constexpr double dustLifetime = 7, dustLifetimeRange = 3;
constexpr double dustSpeed = 9, dustSpeedRange = 6;
constexpr double dustAngle = 0.6, dustAngleRange = 1.2;
constexpr double dustPeak = 0.85;
constexpr double dustWarmUp = 6;

constexpr double shaftDrift = 30; // pixels
// A shaft is faint and soft: a step of one pixel changes it by about a level, so it steps three,
// which changes no pixel by more than a few levels.
constexpr double shaftStep = 3; // pixels
constexpr double shaftDim = 0.03, shaftBright = 0.09;

// Floating dust: 9 motes a second, each living about 7 s, drifting slowly up and to the right and
// glowing in and out; started as if it had run for 6 s already.
void addDust(HalfWorldScene& scene, int w, int h)
{
    static const TexturePtr mote = [] {
        Canvas canvas(2, 2, { 255, 244, 200, 255 });
        return SceneNodes::texture(canvas);
    }();
    auto dust = std::make_shared<Node>();
    dust->setZPosition(dustZ);
    RandomSource& random = scene.random();
    // One action moves every mote on, rather than one on each: a frame steps a single node for
    // the dust's sixty-odd motes.
    struct Mote {
        std::shared_ptr<Node> node;
        WholeDrift x;
        WholeDrift y;
        double lifetime = 0;
        double age = 0;
        // What is left of its life.
        LifeClock clock;
        // One born on a frame takes its first step on the next.
        bool bornThisFrame = false;
        // The time into its life up to which it stays on the pixel it shows.
        double steadyUntil = 0;

        // On whole pixels; a mote changes only when it steps into another one, taking its glow
        // along then: in between it would change by a level or two.
        Point at(double t) const { return { x.at(t), y.at(t) }; }
        void place(double t, Point shown) const
        {
            double f = t / lifetime;
            node->setPlacement(shown, dustPeak * (f < 0.5 ? f / 0.5 : (1 - f) / 0.5));
        }
        // Whether the mote's life is over after dt more seconds of it.
        bool step(double dt)
        {
            bool done = clock.advance(dt);
            const double t = age + clock.elapsed();
            if (t < steadyUntil)
                return done;
            const Point shown = at(t);
            if (node->position() != shown)
                place(t, shown);
            steadyUntil = std::min(x.until(shown.x), y.until(shown.y));
            return done;
        }
    };
    auto motes = std::make_shared<std::vector<Mote>>();
    std::weak_ptr<Node> weakDust = dust;
    auto spawn = [weakDust, motes, w, h, &random](double age, bool onFrame) {
        auto emitter = weakDust.lock();
        if (!emitter)
            return;
        double lifetime = random.uniform(dustLifetime - dustLifetimeRange / 2, dustLifetime + dustLifetimeRange / 2);
        if (age >= lifetime)
            return;
        Point start { random.uniform(-w / 2.0, w / 2.0), random.uniform(-h / 2.0, h / 2.0) };
        double speed = random.uniform(dustSpeed - dustSpeedRange / 2, dustSpeed + dustSpeedRange / 2);
        double angle = random.uniform(dustAngle - dustAngleRange / 2, dustAngle + dustAngleRange / 2);
        auto particle = std::make_shared<SpriteNode>(mote);
        particle->setBlendMode(BlendMode::add);
        Mote made { particle, { start.x, speed * std::cos(angle) }, { start.y, speed * std::sin(angle) }, lifetime, age,
            LifeClock { std::max(0.0, lifetime - age) }, onFrame };
        made.place(age, made.at(age));
        motes->push_back(made);
        emitter->addChild(particle);
    };
    for (double born = -dustWarmUp; born < 0; born += 1 / dustRate)
        spawn(-born, false);
    dust->run(Action::repeatForever(Action::sequence({ Action::run([spawn] { spawn(0, true); }), Action::wait(1 / dustRate) })));
    // After the spawning, as the motes' own actions would come after their emitter's.
    dust->run(Action::everyFrame([motes, watch = EmitterWatch {}](Node& emitter, double dt) mutable { stepParticles(*motes, watch, emitter, dt); }));
    scene.sceneCamera().node->addChild(tagged(dust, "effects"));
}

// A light shaft's drift: across shaftDrift pixels and back, linearly, over two fade cycles; its
// alpha rises from shaftDim to shaftBright and falls back within each.
struct ShaftDrift {
    Point start;
    double rise = 0;
    double fall = 0;

    double fadeCycle() const { return rise + fall; }
    // Where the shaft stands at a time into its drift, on whole steps (rounded half away from
    // zero).
    double xAt(double elapsed) const
    {
        double cycle = fadeCycle();
        double way = elapsed < cycle ? elapsed / cycle : 2 - elapsed / cycle;
        return start.x + shaftStep * roundHalfAway(shaftDrift * way / shaftStep);
    }
    void place(Node& node, double elapsed) const
    {
        double into = std::fmod(elapsed, fadeCycle());
        node.setPlacement({ xAt(elapsed), start.y },
            into < rise ? shaftDim + (shaftBright - shaftDim) * into / rise : shaftBright - (shaftBright - shaftDim) * (into - rise) / fall);
    }
    // The shaft changes only when it steps, taking its fade along then.
    void step(Node& node, double elapsed) const
    {
        if (node.position().x != xAt(elapsed))
            place(node, elapsed);
    }
};

// A shaft on its drift out and back, over and over, as a timed action of the drift's length run
// forever on it would: the time a drift leaves over in a frame goes on to the next.
struct Shaft {
    std::shared_ptr<Node> node;
    ShaftDrift drift;
    ActionClock clock {};
    FirstStep first {};

    void step(double dt)
    {
        first.take(dt);
        for (;;) {
            bool done = clock.advance(dt);
            drift.step(*node, clock.elapsed);
            if (!done)
                return;
            clock = { 0, clock.duration };
        }
    }
};

}

std::shared_ptr<Node> addAtmosphere(HalfWorldScene& scene)
{
    int w = int(scene.size.width);
    int h = int(scene.size.height);

    // A dark vignette at a quarter of the view's size, stretched smooth.
    int cw = w < 8 ? 2 : w / 4;
    int ch = h < 8 ? 2 : h / 4;
    Canvas vignette(cw, ch);
    for (int y = 0; y < ch; ++y) {
        for (int x = 0; x < cw; ++x) {
            double dx = double(x) / cw - 0.5;
            double dy = double(y) / ch - 0.5;
            double d = (std::sqrt(0.8 * (2 * dx) * (2 * dx) + (2 * dy) * (2 * dy)) - 0.62) / 0.6;
            if (!(d > 0))
                continue;
            d = std::min(d, 1.0);
            vignette.set(x, y, { 20, 15, 6, std::uint8_t(int(d * d * 120)) }); // truncated
        }
    }
    auto shade = std::make_shared<SpriteNode>(Texture::make(vignette.image(), Filtering::linear), Size { double(w), double(h) });
    shade->setZPosition(vignetteZ);
    scene.sceneCamera().node->addChild(tagged(shade, "effects"));

    // Four drifting light shafts, each stepping three pixels at a time across and back while it
    // fades in and out; between steps it stays as it is, so the frames between redraw none of it.
    Canvas strip(64, 4);
    for (int x = 0; x < 64; ++x) {
        auto alpha = std::uint8_t(int(std::sin(x / 63.0 * std::numbers::pi) * 255)); // truncated
        for (int y = 0; y < 4; ++y)
            strip.set(x, y, { 255, 230, 176, alpha });
    }
    TexturePtr shaftTexture = Texture::make(strip.image(), Filtering::linear);
    // One action drifts the four, on the node that holds them, rather than one on each.
    auto shafts = std::make_shared<std::vector<Shaft>>();
    auto drifting = std::make_shared<Node>();
    drifting->run(Action::everyFrame([shafts](Node&, double dt) {
        for (Shaft& shaft : *shafts)
            shaft.step(dt);
    }));
    scene.sceneCamera().node->addChild(tagged(drifting, "effects"));
    for (int i = 0; i < 4; ++i) {
        auto shaft = std::make_shared<SpriteNode>(shaftTexture, Size { 60.0 + 30 * i, 2.2 * h });
        shaft->setBlendMode(BlendMode::add);
        shaft->setZRotation(-0.55);
        shaft->setZPosition(shaftZ);
        ShaftDrift drift { { -0.45 * w + 0.28 * w * i, 0.1 * h }, i + 4.0, i + 5.0 };
        drift.place(*shaft, 0);
        // The drift out and back takes two fades.
        shafts->push_back({ shaft, drift, { 0, 2 * drift.fadeCycle() } });
        drifting->addChild(tagged(shaft, "effects"));
    }

    addDust(scene, w, h);
    return drifting;
}

}
