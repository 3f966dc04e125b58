#pragma once

#include "core/HalfWorld/Foundation/PlacedItem.h"
#include "core/HalfWorld/Foundation/Theme.h"
#include "core/HalfWorld/MapGen/WorldMap.h"
#include "core/HalfWorld/Scene/BakedOcclusion.h"
#include "core/HalfWorld/Scene/Facing.h"
#include "core/HalfWorld/Scene/ForegroundLayer.h"
#include "core/HalfWorld/Scene/Hero.h"
#include "core/HalfWorld/Scene/LightingLayer.h"
#include "core/HalfWorld/Scene/PropsLayer.h"
#include "core/HalfWorld/Scene/SceneParticles.h"
#include "core/HalfWorld/Scene/WalkGrid.h"
#include "core/World/ErrandScene.h"
#include "core/World/ErrandWalker.h"
#include "core/World/ScreenGeometry.h"
#include "core/World/Sky/Sky.h"
#include "core/World/SkyClock.h"
#include "platform/base/Log.h"
#include "platform/stage/CameraNode.h"
#include "platform/stage/LabelNode.h"
#include "platform/stage/Scene.h"
#include "platform/stage/SpriteNode.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

namespace dioravel {

class RandomSource;
class ScenePlugin;

// What a top-down scene runs with; the shell fills it from its flags, environment and defaults.
struct HalfWorldSettings {
    // The debug run's log; empty prints no debug lines.
    Log::Sink debugLog;
    // The "havrelle.skyEnabled" default.
    bool skyEnabled = true;
    // HAVRELLE_TIMING: print how long the ground and the props took.
    bool timing = false;
    // The avatar folder of a scene given no preset hero: --avatar, else the default folder found.
    std::optional<std::filesystem::path> avatarFolder;
    // Unseeded draws; null takes RandomSource::shared(). Must outlive the scene.
    RandomSource* random = nullptr;
    // The sky's hour; null takes the local clock pinned to the world's time of day.
    std::shared_ptr<const SkyClock> clock;
};

// The key codes the scene reads (the display maps its keyboard onto them).
namespace HalfWorldKeys {
inline constexpr std::uint16_t left[] { 123, 0 };
inline constexpr std::uint16_t right[] { 124, 2 };
inline constexpr std::uint16_t up[] { 126, 13 };
inline constexpr std::uint16_t down[] { 125, 1 };
inline constexpr std::uint16_t run = 56;
inline constexpr std::uint16_t nextAvatar[] { 48, 8 };
}

// Walking and running speeds in world pixels a second, before the map scale.
namespace HalfWorldSpeeds {
inline constexpr double keyboardWalk = 62;
inline constexpr double keyboardRun = 105;
inline constexpr double autoWalk = 46.5;
inline constexpr double autoRun = 79;
}

// One top-down world on one screen: the painted ground, the props and buildings sorted by the y
// of their feet, the avatar with its shadow walking by keyboard or autopilot, the camera, and the
// hooks through which Desktop errands walk the avatar. World pixels have y down from the map's
// top-left; the scene shows world point (x, y) at scene point (x, H - y). Main thread only.
class HalfWorldScene final : public Scene, public ErrandScene, public ErrandWalker {
public:
    // The theme's map is built at once; `size` is the part of the world one screen shows.
    HalfWorldScene(Size size, Theme theme, HalfWorldSettings settings = {});
    // With the theme's map built already.
    HalfWorldScene(Size size, Theme theme, std::shared_ptr<const WorldMap> map, HalfWorldSettings settings = {});
    ~HalfWorldScene() override;

    // Builds the node tree; the first presentation only (a scene is presented once).
    void didMove() override;
    void update(double time) override;
    void keyDown(const KeyEvent& event) override;
    void keyUp(const KeyEvent& event) override;
    void flagsChanged(const KeyEvent& event) override;
    // A window that lost the keyboard sends no more key-ups: every key counts as released.
    void focusLost() override;

    // Shows the next avatar (with two or more).
    void switchCharacter();
    // Places the avatar and its shadow and moves the camera.
    void syncNodes(bool snapCamera);
    // Where the autopilot avatar's feet must stay (world pixels): the visible part of the screen
    // less margins; none unless the autopilot walks with a still camera.
    std::optional<Rect> walkBounds(bool errand) const;
    // The avatar's draw scale: the map scale times the hero's.
    double characterScale() const;
    // The map scale: 0.5 on a pre-rendered map, else tile / 16.
    double mapScale() const { return m_grid.scale(); }
    // The body the hiding test uses, full width and height.
    Size bodyBox() const;

    // The avatar (scene side).
    void applyCharacter();
    void updatePose(bool moving, bool running);
    // Holds the move back while the avatar turns to a new facing; returns the move to make.
    Point turnGate(double dx, double dy, double dt);

    // The autopilot.
    void planWander();
    Point steer(double dt);

    // Errands.
    struct ErrandTarget {
        Point goal;
        int column = 0;
        int row = 0;
        bool clamped = false;
        std::optional<std::string> note;
    };
    ErrandTarget errandTarget(Point near) const;
    void planErrand(Point goal);
    void setErrand(bool on);
    Point screenToMap(Point screen);
    Point mapToScreen(Point map);
    static std::string errandWalkLine(Point screen, Point map, const ErrandTarget& target, Point goalScreen);

    // ErrandScene
    Rect screenRect() const override { return hostScreenFrame; }
    double artScale() const override { return characterScale() * pointsPerPixel; }
    Point avatarScreenPoint() const override;
    void beginErrand() override;
    void endErrand() override;
    // There are no windows under the wallpaper to read on this desktop: the background colour.
    ErrandSnapshot snapshot(const Rect& screenRect) const override;

    // ErrandWalker
    void errandWalk(Point screenPoint, bool carrying, bool run, std::function<void()> done) override;
    ErrandPose errandPose() const override;
    void finishErrandWalk() override;
    void walkErrandHome(bool run, std::function<void()> done) override;
    void faceErrandSide(int side) override;
    bool errandActive() const override { return m_errandActive; }

    // --- State; every step of the scene reads and writes it under these names. ---
    const Theme theme;
    const std::shared_ptr<const WorldMap> map;
    // How the world reads, as its map judged it.
    const WorldJudgement judgement;
    const std::shared_ptr<CameraNode> cam = std::make_shared<CameraNode>();
    const std::shared_ptr<SpriteNode> player = std::make_shared<SpriteNode>();
    const std::shared_ptr<SpriteNode> playerShadow = std::make_shared<SpriteNode>();
    std::vector<Hero> characters;
    std::size_t current = 0;
    const std::shared_ptr<LabelNode> nameLabel = std::make_shared<LabelNode>();
    double clock = 0;
    Point pos;
    int level = 0;
    Facing facing = Facing::down;
    Facing lastSide = Facing::right;
    bool wasMoving = false;
    double animTime = 0;
    std::set<std::uint16_t> keys;
    double lastTime = 0;
    std::optional<std::vector<Hero>> presetCharacters;
    bool autopilot = false;
    Rect hostScreenFrame;
    double pointsPerPixel = 1;
    std::vector<Point> path;
    double restTime = 1.5;
    bool autoRun = false;
    double stuckTime = 0;
    double turnLeft = 0;
    std::optional<Facing> turnShow;
    std::optional<Facing> turnTo;
    double turnClock = 0;
    bool turnAnimated = false;
    std::optional<std::vector<double>> frameLog;
    Point camFloat;
    bool exactCamera = false;
    bool followCamera = true;
    Rect hostVisibleFrame;
    std::optional<Point> errandGoal;
    bool errandCarrying = false;
    std::optional<Point> errandHome;
    std::function<void()> errandDone;
    int errandReplans = 0;
    bool errandRun = false;
    double blockedTime = 0;
    Point autoVel;
    // Device pixels per point of the screen the scene is on.
    double backingScale = 2;
    // The screen the scene's window is on now; none keeps the last frames.
    std::function<std::optional<ScreenGeometry>()> currentScreen;
    // Re-applies the window's pause rule (set by the window that presents the scene).
    std::function<void()> updatePause;
    std::shared_ptr<Sky> sky;
    // The overlay over the avatar on a pre-rendered map; none elsewhere.
    std::optional<BakedOcclusion> bakedOcclusion;
    // The silhouette strip in front of everything (HAVRELLE_FOREGROUND); none without it.
    std::optional<ForegroundLayer> foregroundLayer;

    WalkGrid& grid() { return m_grid; }
    const WalkGrid& grid() const { return m_grid; }
    const std::shared_ptr<SpriteNode>& ground() const { return m_ground; }
    bool presented() const { return m_presented; }

    // The scene's parts, for its steps and its plug-ins.
    PropsLayer& props() { return m_props; }
    // The night lights in it follow the sky's night.
    LightingLayer& lighting() { return m_lighting; }
    SceneParticles& particles() { return m_particles; }

private:
    void addGround();
    void placeProps();
    // A pre-rendered map: tree crowns and the occlusion overlay; then, every frame, the overlay.
    void placeBaked();
    void updateBaked();
    void addForeground();
    void chooseCharacters();
    void addAvatar();
    void addCameraAndSky();
    void moveByKeyboard(double dx, double dy, bool run, double dt);
    void moveByAutopilot(double dx, double dy, bool run, double dt);
    void advanceAnimation(bool distancePaced, bool running, double moved, double dt);
    void syncHostScreen();
    double sceneHeight() const { return double(map->tile) * map->rows; }
    double sceneWidth() const { return double(map->tile) * map->cols; }
    // One debug line for each part of the world that is not there yet.
    void sayMissing(std::string_view what);
    RandomSource& random() const;

    HalfWorldSettings m_settings;
    WalkGrid m_grid;
    std::shared_ptr<SpriteNode> m_ground;
    std::set<std::string, std::less<>> m_saidMissing;
    // The installed plug-ins that serve this world, taken when the scene is first presented.
    std::vector<std::shared_ptr<const ScenePlugin>> m_plugins;
    bool m_errandActive = false;
    bool m_presented = false;
    PropsLayer m_props;
    LightingLayer m_lighting;
    SceneParticles m_particles;
};

}
