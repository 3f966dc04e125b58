#pragma once

#include "core/Lake/FisherPose.h"
#include "core/Lake/LakeAmbience.h"
#include "core/Lake/LineSprite.h"
#include "core/Lake/Rope.h"
#include "core/World/SkyClock.h"
#include "core/World/WallpaperScene.h"
#include "platform/stage/Scene.h"
#include "platform/stage/SpriteNode.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace dioravel {

class LakeArt;
class RandomSource;
class Sky;

// What a lake scene runs on.
struct LakeSceneSettings {
    // Not owned; must outlive the scene.
    LakeArt* art = nullptr;
    // The "havrelle.skyEnabled" default: without it no sky is made.
    bool skyEnabled = true;
    // Null: the local clock.
    std::shared_ptr<const SkyClock> clock;
    // The draws of the scene, its sky and its wildlife; null: a source of the system's entropy of
    // the scene's own. Must outlive the scene.
    RandomSource* random = nullptr;
    LakeAmbience::Services ambience;
};

// The lake wallpaper: a painted lake whose groves sway, a fisher with a two-part pixel rod and an
// idle line down to a bobbing float, fish, glints, bubbles, falling leaves, flocks of birds,
// rings at the float, a glow at the sun, the shared sky and the lake's wildlife. Everything is laid
// out on a 1920 x 1080 design canvas (y down) scaled by fit to cover the scene and centred; one art
// pixel is 4.5 design units. Scene units are points, y up. The fishing runner drives the pose
// while lineOut is set. Main thread only.
class LakeScene final : public Scene, public WallpaperScene {
public:
    LakeScene* fishes() override { return this; }
    static constexpr Color background { 0.16, 0.15, 0.16, 1 };
    static constexpr Color plainSunset { 0.85, 0.5, 0.35, 1 };
    static constexpr double artUnit = 4.5;
    static constexpr double maxFrameStep = 0.1;
    static constexpr Point fisherAnchor { 851, 672 };
    static constexpr Point rodButt { 889, 649 };
    static constexpr Point rodTip { 990, 544 };
    static constexpr Point floatPoint { 1175, 700 };
    static constexpr Rect waterBand { 455, 805, 1000, 265 };
    static constexpr Rect glintBand { 470, 612, 1000, 165 };
    static constexpr Rect skyBand { 0, 0, 1920, 225 };
    static constexpr int rodPointCount = 15;
    static constexpr int fishCount = 12;

    LakeScene(Size size, LakeSceneSettings settings);
    ~LakeScene() override;

    // The frame of the screen that shows the scene, global points, y up; set by its window.
    Rect hostScreenFrame;
    // Drawn every frame; the scene's own idle pose while lineOut is false.
    FisherPose pose;
    // While set, the fishing runner owns the pose: the float and idle line fade out, no rings.
    bool lineOut = false;
    // The scene's last frame inside a screen rectangle (global points), as its window showed it;
    // set by the window's wiring, null before. Patches over the Desktop are cut from it.
    std::function<TexturePtr(const Rect& screenRect)> lastFrame;

    double fit() const { return m_fit; }
    // One art pixel in points.
    double pixel() const { return artUnit * m_fit; }
    // A design point (y down) in scene points (y up), and a design rectangle as a scene rectangle.
    Point design(Point point) const;
    Rect rect(const Rect& designRect) const;
    // The canvas's bottom-left corner: the origin of the art-pixel grid.
    Point gridOrigin() const;

    // A new size; lays the scene out again.
    void resize(Size newSize);
    void update(double now) override;

    // The rod's points from butt to tip for a pose, in scene points; the last is the tip.
    std::array<Point, rodPointCount> rodPoints(const FisherPose& pose) const;

    // For tests and the benchmark.
    double clock() const { return m_clock; }
    double nextBirds() const { return m_nextBirds; }
    double nextRipple() const { return m_nextRipple; }
    const SpriteNode& painting() const { return *m_painting; }
    const SpriteNode& sunCover() const { return *m_sunCover; }
    const SpriteNode& glitterCover() const { return *m_glitterCover; }
    const SpriteNode& sunGlow() const { return *m_sunGlow; }
    // The sky, when it is switched on.
    const std::shared_ptr<Sky>& sky() const { return m_sky; }
    const SpriteNode& fisher() const { return *m_fisher; }
    const SpriteNode& bobber() const { return *m_bobber; }
    const SpriteNode& idleLine() const { return *m_idleLine.node(); }
    const SpriteNode& rodButtSection() const { return *m_rodButt.node(); }
    const SpriteNode& rodTipSection() const { return *m_rodTipSection.node(); }
    const Node& ambient() const { return *m_ambient; }
    const LakeAmbience& life() const { return *m_life; }
    LakeAmbience& life() { return *m_life; }

private:
    void layout();
    void drawFisher();
    void moveFloat(double time);
    void fadeIdleLine(double dt);
    void stepIdleLine(double dt);
    void runTimers();
    void spawnFish();
    void swim(const std::shared_ptr<SpriteNode>& fish);
    void glint();
    void bubble();
    void leaf();
    void birds();
    void ripple(Point at);
    Point randomPoint(const Rect& sceneRect);
    // By night the painted sun gives way to the plate's sky, its glitter path to the water and its
    // glow fades: the sky's moon is the night's only body.
    void followNight();
    // The x of the moon while it lights the water (the night more than half fallen, the moon up).
    std::optional<double> moonOverWater() const;

    LakeSceneSettings m_settings;
    std::unique_ptr<RandomSource> m_ownRandom;
    RandomSource& m_random;
    double m_fit = 1;
    std::shared_ptr<SpriteNode> m_painting = std::make_shared<SpriteNode>();
    std::shared_ptr<SpriteNode> m_fisher = std::make_shared<SpriteNode>();
    LineSprite m_rodButt;
    LineSprite m_rodTipSection;
    std::shared_ptr<SpriteNode> m_sunGlow = std::make_shared<SpriteNode>();
    std::shared_ptr<Node> m_daylight = std::make_shared<Node>();
    std::shared_ptr<SpriteNode> m_sunCover = std::make_shared<SpriteNode>();
    std::shared_ptr<SpriteNode> m_glitterCover = std::make_shared<SpriteNode>();
    std::shared_ptr<Sky> m_sky;
    std::shared_ptr<Node> m_ambient = std::make_shared<Node>();
    LineSprite m_idleLine;
    std::optional<Rope> m_idleRope;
    std::shared_ptr<SpriteNode> m_bobber = std::make_shared<SpriteNode>();
    double m_clock = 0;
    std::optional<double> m_lastUpdate;
    double m_nextLeaf = 0;
    double m_nextBirds = 6;
    double m_nextGlint = 0;
    double m_nextBubble = 0;
    double m_nextRipple = 3;
    std::unique_ptr<LakeAmbience> m_life;
};

}
