#pragma once

#include "core/HalfWorld/Foundation/PlacedItem.h"
#include "core/HalfWorld/Foundation/Theme.h"
#include "core/HalfWorld/Judgement/WorldPaintContext.h"
#include "core/HalfWorld/MapGen/WorldMap.h"
#include "core/HalfWorld/Scene/Autopilot.h"
#include "core/HalfWorld/Scene/AvatarControl.h"
#include "core/HalfWorld/Scene/BakedOcclusion.h"
#include "core/HalfWorld/Scene/ErrandCoverCache.h"
#include "core/HalfWorld/Scene/ForegroundLayer.h"
#include "core/HalfWorld/Scene/LightingLayer.h"
#include "core/HalfWorld/Scene/PropsLayer.h"
#include "core/HalfWorld/Scene/SceneCamera.h"
#include "core/HalfWorld/Scene/SceneParticles.h"
#include "core/HalfWorld/Scene/WalkGrid.h"
#include "core/HalfWorld/Weather/WeatherLayer.h"
#include "core/World/ChatMoodFeed.h"
#include "core/World/ErrandScene.h"
#include "core/World/ErrandWalker.h"
#include "core/World/ScreenGeometry.h"
#include "core/World/Sky/Sky.h"
#include "core/World/SkyClock.h"
#include "core/World/WallpaperScene.h"
#include "platform/base/Log.h"
#include "platform/stage/Scene.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

namespace dioravel {

class MoodSoundtrack;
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
    // The draws of the scene and of its parts (plug-ins, sky; the weather keeps its own, so that a
    // mood never shifts the world's draws); null: a source of the system's entropy of the scene's
    // own. Must outlive the scene.
    RandomSource* random = nullptr;
    // The sky's hour; null takes the local clock pinned to the world's time of day.
    std::shared_ptr<const SkyClock> clock;
    // The mood file the weather follows; none shows the weather of no mood.
    std::optional<std::filesystem::path> moodFile;
    // Where the weather's sound goes; null plays none. Must outlive the scene.
    MoodSoundtrack* soundtrack = nullptr;
    // The parts built above the scene that it asks, those that serve its world; none by default.
    std::vector<std::shared_ptr<const ScenePlugin>> plugins;
};

// One top-down world on one screen: the painted ground under its parts (the props layer, the
// lighting layer, the particles, the avatar walking by keyboard or autopilot, the camera), the
// plug-ins that serve its world, and the hooks through which Desktop errands walk the avatar. The
// scene builds the parts, steps them in order each frame and wires them to each other. World
// pixels have y down from the map's top-left; the scene shows world point (x, y) at scene point
// (x, H - y). Main thread only.
class HalfWorldScene final : public Scene,
                             public WallpaperScene,
                             public PreparesAhead,
                             public FollowsMoods,
                             public ErrandScene,
                             public ErrandWalker {
public:
    // The theme's map is built at once; `size` is the part of the world one screen shows.
    HalfWorldScene(Size size, Theme theme, HalfWorldSettings settings = {});
    // With the theme's map built already.
    HalfWorldScene(Size size, Theme theme, std::shared_ptr<const WorldMap> map, HalfWorldSettings settings = {});
    ~HalfWorldScene() override;

    // Builds the whole node tree: paints the ground, places the props, lights, avatar, plug-ins'
    // decorations, weather (with its first mood), camera and sky. Runs on any one thread before the
    // scene is presented (a worker, so that the scene shown meanwhile keeps its frames, and can draw
    // the scene's first frame there too); presenting a scene not prepared yet prepares it first.
    // Once only.
    void prepare() override;
    bool prepared() const override { return m_prepared; }
    // What only the main thread may do, on the first presentation (a scene is presented once): the
    // custom props' art that came meanwhile, the soundtrack, the plug-ins' main-thread work.
    void didMove() override;
    void update(double time) override;
    void keyDown(const KeyEvent& event) override;
    void keyUp(const KeyEvent& event) override;
    void flagsChanged(const KeyEvent& event) override;
    // A window that lost the keyboard sends no more key-ups: every key counts as released.
    void focusLost() override;

    // Places the avatar and its shadow and moves the camera.
    void syncNodes(bool snapCamera);
    // The map scale: 0.5 on a pre-rendered map, else tile / 16.
    double mapScale() const { return m_grid.scale(); }

    // Errands.
    void setErrand(bool on);
    Point screenToMap(Point screen);
    Point mapToScreen(Point map);

    // WallpaperScene
    PreparesAhead* preparesAhead() override { return this; }
    FollowsMoods* followsMoods() override { return this; }
    ErrandScene* hostsErrands() override { return this; }
    ErrandWalker* walksErrands() override { return this; }
    void showIn(SceneWindow* window) override;

    // FollowsMoods: a fixed mood or a scene not prepared yet keeps its weather.
    bool followMood(ChatMood mood, double intensity) override;

    // ErrandScene
    Rect screenRect() const override { return m_camera.screenFrame; }
    double artScale() const override { return m_avatar.characterScale() * m_camera.pointsPerPixel; }
    Point avatarScreenPoint() const override;
    void beginErrand() override;
    void endErrand() override;
    // The window's last frame under the rectangle, else the background colour.
    ErrandSnapshot snapshot(const Rect& screenRect) const override;

    // ErrandWalker
    void errandWalk(Point screenPoint, bool carrying, bool run, std::function<void()> done) override;
    ErrandPose errandPose() const override;
    Point errandFeet() const override { return avatarScreenPoint(); }
    Tint errandTint() const override;
    // What of the world stands in front of the avatar, for the errand overlay; none when nothing does.
    std::optional<ErrandCover> errandCover() const;
    void finishErrandWalk() override { m_autopilot.finishErrandWalk(); }
    void walkErrandHome(bool run, std::function<void()> done) override;
    void faceErrandSide(int side) override;
    bool errandActive() const override { return m_errandActive; }

    // --- What the scene shows, and the hooks of the window that presents it. ---
    const Theme theme;
    const std::shared_ptr<const WorldMap> map;
    // How the world reads, as its map judged it.
    const WorldJudgement judgement;
    // What the scene's painters draw with: the theme's palette and snow, as the map judged it.
    WorldPaintContext paint() const { return WorldPaintContext::of(theme.spec, judgement); }
    // The time of the last frame; 0 before the first.
    double lastTime = 0;
    // The time steps of the frames since set, for a debug run.
    std::optional<std::vector<double>> frameLog;
    // The screen the scene's window is on now; none keeps the last frames.
    std::function<std::optional<ScreenGeometry>()> currentScreen;
    // Re-applies the window's pause rule (set by the window that presents the scene).
    std::function<void()> updatePause;
    std::shared_ptr<Sky> sky;
    // The mood's weather, made and given its first mood when the scene is prepared.
    std::shared_ptr<WeatherLayer> weather;
    // A fixed mood shown instead of the mood file's and the pushed ones; set before prepare().
    std::optional<MoodReading> weatherOverride;
    std::optional<ChatMoodFeed> moodFeed;
    // Seconds until the mood file is asked again.
    double moodPollTimer = 0;
    // The overlay over the avatar on a pre-rendered map; none elsewhere.
    std::optional<BakedOcclusion> bakedOcclusion;
    // The silhouette strip in front of everything (HAVRELLE_FOREGROUND); none without it.
    std::optional<ForegroundLayer> foregroundLayer;

    WalkGrid& grid() { return m_grid; }
    const WalkGrid& grid() const { return m_grid; }
    const std::shared_ptr<SpriteNode>& ground() const { return m_ground; }
    bool presented() const { return m_presented; }

    // The scene's parts, for its steps and its plug-ins.
    // The view grown by the room things near it need (scene units), as the camera was last
    // placed: what lies beyond it may be left as it is, for it shows nothing.
    const Rect& nearView() const { return m_nearView; }
    SceneCamera& sceneCamera() { return m_camera; }
    const SceneCamera& sceneCamera() const { return m_camera; }
    AvatarControl& avatar() { return m_avatar; }
    const AvatarControl& avatar() const { return m_avatar; }
    Autopilot& autopilot() { return m_autopilot; }
    const Autopilot& autopilot() const { return m_autopilot; }
    PropsLayer& props() { return m_props; }
    // The night lights in it follow the sky's night.
    LightingLayer& lighting() { return m_lighting; }
    SceneParticles& particles() { return m_particles; }
    // The scene's draws: the settings' source, else the scene's own.
    RandomSource& random() const;
    // The time of day the scene's sky follows: the settings' clock, else the local clock pinned
    // to the world's time of day.
    std::shared_ptr<const SkyClock> skyClock() const;
    bool skyEnabled() const { return m_settings.skyEnabled; }
    // How much sunlight the sky lets fall now (light shafts and glints fade with it); full daylight
    // without a sky.
    double sunlight() const { return sky ? sky->sunlight() : 1; }

private:
    void addGround();
    void placeProps();
    // A pre-rendered map: tree crowns and the occlusion overlay; then, every frame, the overlay.
    void placeBaked();
    void updateBaked();
    void addForeground();
    void addAvatar();
    void addCameraAndSky();
    // The weather layer, made with the costly part of the tree; then put on the camera with its
    // first mood shown at once.
    void makeWeather();
    void addWeather();
    // The weather heard through the soundtrack from the presentation on.
    void hearWeather();
    // Asks the mood file every 1.5 s, steps the weather and fades the world's own snow with it.
    void updateWeather(double dt);
    // The depths below which views keep what they drew: the sky's overlay, and the weather's grade
    // while it holds still.
    void keepDepths();
    void syncHostScreen();
    double sceneHeight() const { return double(map->tile) * map->rows; }
    double sceneWidth() const { return double(map->tile) * map->cols; }
    // One debug line for each part of the world that is not there yet.
    void sayMissing(std::string_view what);
    // Subscribes a placed drawn custom prop's sprite to the store: better art replaces its
    // picture for as long as the scene and the sprite live.
    void watchCustomProp(const std::shared_ptr<SpriteNode>& sprite, const std::string& key, std::size_t index, bool lit);

    HalfWorldSettings m_settings;
    // The draws of a scene given no source.
    std::unique_ptr<RandomSource> m_ownRandom;
    // Held weakly by the store's subscriptions: they do nothing once the scene is gone.
    std::shared_ptr<HalfWorldScene*> m_alive = std::make_shared<HalfWorldScene*>(this);
    WalkGrid m_grid;
    std::shared_ptr<SpriteNode> m_ground;
    std::set<std::string, std::less<>> m_saidMissing;
    // The given plug-ins that serve this world, taken when the scene is prepared.
    std::vector<std::shared_ptr<const ScenePlugin>> m_plugins;
    // Better art of custom props that arrived between preparing and presenting the scene, shown
    // once it is presented (main thread only, like the store's updates).
    std::vector<std::function<void()>> m_heldArt;
    // The mood the weather showed first, which the soundtrack hears on presentation.
    std::optional<MoodReading> m_firstMood;
    bool m_errandActive = false;
    // What stands in front of the avatar during an errand walk, kept between the walk's steps.
    mutable ErrandCoverCache m_errandCovers;
    bool m_prepared = false;
    bool m_presented = false;
    SceneCamera m_camera;
    AvatarControl m_avatar;
    Autopilot m_autopilot;
    Rect m_nearView;
    PropsLayer m_props;
    LightingLayer m_lighting;
    SceneParticles m_particles;
};

}
