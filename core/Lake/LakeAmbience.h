#pragma once

#include "core/World/AmbienceDial.h"
#include "platform/stage/Geometry.h"
#include "platform/stage/Node.h"
#include "platform/stage/SpriteNode.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace dioravel {

class LakeScene;
class RandomSource;

// The lake's wildlife and light: a shimmer on the water, ducks that paddle in a line with wakes, a
// rowboat on the far water, a heron that flies off now and then, dragonflies over the reeds,
// fireflies and a lantern that light up at dusk, rings on the water and jumping fish. Each creature
// is an asset of the library when it has one, else drawn frames. How busy it is follows the
// ambient-life density; the lights follow the night. Main thread only.
class LakeAmbience {
public:
    using Frames = AmbienceDial::Frames;

    struct Services {
        // 0...1, read at every layout and frame; empty reads 0.6.
        std::function<double()> density;
        // 0...1 for now; empty reads 0.
        std::function<double()> night;
        // The library's frames of an asset id, or none when it has no such asset (an asset without
        // frames gives empty textures); empty: no library.
        std::function<std::optional<Frames>(std::string_view id)> asset;
    };

    static constexpr std::array<Rect, 3> water { Rect { 480, 640, 125, 130 }, Rect { 990, 625, 560, 150 },
        Rect { 40, 705, 420, 65 } };
    static constexpr std::array<Rect, 2> jumps { Rect { 1260, 650, 270, 110 }, Rect { 485, 660, 100, 100 } };
    static constexpr std::array<Rect, 3> banks { Rect { 40, 560, 430, 80 }, Rect { 1480, 600, 170, 120 },
        Rect { 1620, 560, 280, 170 } };
    static constexpr std::array<Rect, 2> shimmerStrips { Rect { 480, 625, 130, 150 }, Rect { 985, 618, 575, 160 } };
    static constexpr Rect duckWater { 1240, 705, 290, 50 };
    static constexpr Point heronHome { 462, 647 };
    static constexpr Point lanternPoint { 424, 594 };

    // Adds its three layers to the scene; the scene must outlive it.
    LakeAmbience(LakeScene& scene, Services services, RandomSource& random);
    ~LakeAmbience();
    LakeAmbience(const LakeAmbience&) = delete;
    LakeAmbience& operator=(const LakeAmbience&) = delete;

    // Builds all life again for the scene's size; timers run on.
    void layout();
    void update(double dt);

    // For tests.
    double night() const { return m_night; }
    double nextRing() const { return m_nextRing; }
    double nextJump() const { return m_nextJump; }
    std::size_t duckCount() const { return m_ducks.size(); }
    const std::vector<std::shared_ptr<SpriteNode>>& dragonflies() const { return m_dragonflies; }
    const std::vector<std::shared_ptr<SpriteNode>>& fireflies() const { return m_fireflies; }
    const SpriteNode* boat() const { return m_boat.get(); }
    const SpriteNode* heron() const { return m_heron.get(); }
    const SpriteNode* lantern() const { return m_lantern.get(); }
    const SpriteNode* lanternGlow() const { return m_lanternGlow.get(); }
    bool lanternHangs() const { return m_lanternHangs; }
    const Node& lifeLayer() const { return *m_life; }
    const Node& lights() const { return *m_lights; }
    const Node& far() const { return *m_far; }
    bool heronAway() const { return m_heronAway; }
    int boatDirection() const { return m_boatDir; }
    // Sets the boat's design x, for tests.
    void placeBoat(double x);
    void stepBoat(double dt);
    void heronFlight();

    // The shimmer's dashes twice side by side (256 x 40), made once for the process; each strip shows a
    // window of it that slides along.
    static const TexturePtr& shimmerTexture();

private:
    struct Duck {
        std::shared_ptr<SpriteNode> sprite;
        Point offset;
    };
    struct Creature {
        std::vector<TexturePtr> frames;
        double fps = 1;
        Size cell { 1, 1 };
    };

    double p() const;
    Point scenePoint(Point design) const;
    Point randomDesignPoint(const Rect& rect);
    Point randomScenePoint(std::span<const Rect> rects);
    Creature creature(std::string_view id, std::vector<TexturePtr> drawn, double drawnFps);
    std::shared_ptr<SpriteNode> sprite(const Creature& creature, double factor);
    void applyNight(bool instant);
    void addShimmer();
    void addDucks(int count);
    void placeDucks(double facing);
    void stepDucks(double dt);
    void wake(Point at, double facing);
    void addBoat();
    void addHeron();
    void heronIdle();
    void addDragonfly();
    void dart(const std::shared_ptr<SpriteNode>& fly, Rect zone);
    void addFirefly();
    void drift(const std::shared_ptr<SpriteNode>& fly, Rect zone);
    void addLantern();
    void ring(Point at, double scale);
    void fishJump();
    void splash(Point at);

    LakeScene& m_scene;
    Services m_services;
    RandomSource& m_random;
    // Held by every self-restarting chain, so that it stops once the ambience is gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::shared_ptr<Node> m_far = std::make_shared<Node>();
    std::shared_ptr<Node> m_life = std::make_shared<Node>();
    std::shared_ptr<Node> m_lights = std::make_shared<Node>();
    double m_clock = 0;
    double m_night = 0;
    double m_nextCheck = 0;
    double m_nextRing = 2;
    double m_nextJump = 20;
    double m_nextWake = 0;
    double m_nextHeron = 0;
    std::vector<Duck> m_ducks;
    Point m_duckLead;
    Point m_duckGoal;
    double m_duckPause = 0;
    std::shared_ptr<SpriteNode> m_boat;
    std::optional<double> m_boatX;
    int m_boatDir = 1;
    std::shared_ptr<SpriteNode> m_heron;
    Creature m_heronStand;
    bool m_heronAway = false;
    std::vector<std::shared_ptr<SpriteNode>> m_dragonflies;
    std::vector<std::shared_ptr<SpriteNode>> m_fireflies;
    std::shared_ptr<SpriteNode> m_lantern;
    std::shared_ptr<SpriteNode> m_lanternGlow;
    bool m_lanternHangs = true;
    std::vector<std::shared_ptr<SpriteNode>> m_shimmer;
};

}
