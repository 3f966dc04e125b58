#pragma once

#include "core/SideView/Ambience/Ambience.h"
#include "core/SideView/Behaviour.h"
#include "core/SideView/CursorSample.h"
#include "core/SideView/GroundProfile.h"
#include "core/SideView/Mood.h"
#include "core/SideView/ShownWindow.h"
#include "core/SideView/WorldPlanes.h"
#include "core/World/AvatarSet.h"
#include "core/World/ErrandScene.h"
#include "core/World/ScreenGeometry.h"
#include "core/World/SkyClock.h"
#include "core/World/WallpaperScene.h"
#include "platform/base/Log.h"
#include "platform/stage/Scene.h"
#include "platform/stage/SpriteNode.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace dioravel {

class Avatar;
class PlaneStrips;
class RandomSource;
class Sky;
class WorldAmbience;
class WorldMotion;

// The process-wide values a side-view scene runs with; the shell fills them from its run flags.
struct WorldSceneSettings {
    Mood mood = Mood::calm;
    // Where the scene's debug lines go: the debug run's log; empty prints none and draws no
    // surface lines.
    Log::Sink debugLog;
    // The "havrelle.skyEnabled" default: the shared sky's twinkles and shooting stars.
    bool skyEnabled = true;
    // The time of day; null takes the local clock.
    std::shared_ptr<const SkyClock> clock;
    // The pointer in global points, y up; null when the scene has none to watch.
    std::function<Point()> pointer;
    // The draws of the scene, its avatar, sky and ambience; null: a source of the system's entropy
    // of the scene's own. Must outlive the scene.
    RandomSource* random = nullptr;
    // The ambience density 0...1, re-read every 2 s; null takes the user's setting.
    std::function<double()> ambienceDensity;
    // The mood file the sky follows; none keeps clear weather.
    std::optional<std::filesystem::path> moodFile;
};

// The side-view world on one screen: the four planes stacked in an 896 x 512 art space, world
// motion, mood weather, foliage sway, ambience and the avatar. One scene unit is one art pixel;
// the view shows it at zoom() device pixels per unit, the art centred horizontally and standing
// on the view's bottom edge.
class WorldScene final : public Scene, public WallpaperScene, public ErrandScene {
public:
    ErrandScene* hostsErrands() override { return this; }
    static constexpr double artWidth = 896;
    static constexpr double artHeight = 512;
    static constexpr double maxFrameTime = 0.25;
    static constexpr double fixedStep = 1.0 / 60;
    // The frames a second the scene asks for while only slow things move: the fastest of them, a
    // falling leaf or a butterfly, moves under 20 art pixels a second either way, so at most one
    // pixel a frame.
    static constexpr int calmFramesPerSecond = 20;

    // `viewSize` in points: the view that will present the scene, normally the screen's size.
    static std::shared_ptr<WorldScene> make(const ScreenGeometry& screen, Size viewSize, WorldPlanes world,
        AvatarSet avatarSet, WorldSceneSettings settings);

    // Device pixels per art pixel: the least whole number with which the art covers the screen
    // both ways (at least 1).
    static int pixelScaleFor(const ScreenGeometry& screen);

    ~WorldScene() override;

    // The zoom to present the scene with.
    int zoom() const { return m_pixelScale; }
    int pixelScale() const { return m_pixelScale; }

    void update(double time) override;

    // ErrandScene
    Rect screenRect() const override { return m_screen.frame; }
    double artScale() const override { return m_pixelScale / m_screen.backing; }
    Point avatarScreenPoint() const override;
    void beginErrand() override;
    void endErrand() override;
    // The window's last frame under the rectangle, else the background colour.
    ErrandSnapshot snapshot(const Rect& screenRect) const override;

    // The cursor as the behaviour sees it this frame; also remembers it for the next speed.
    CursorSample pollCursor(double dt);

    const Node& art() const { return *m_art; }
    const GroundProfile& ground() const { return m_ground; }
    Avatar& avatar() { return *m_avatar; }
    Behaviour& behaviour() { return m_behaviour; }
    WorldMotion* motion() { return m_motion.get(); }
    WorldAmbience& ambience() { return *m_ambience; }
    const Ambience& ambienceSpots() const { return m_ambienceSpots; }
    const std::vector<std::shared_ptr<SpriteNode>>& swaySprites() const { return m_swaySprites; }
    bool errandActive() const { return m_errandActive; }
    double accumulator() const { return m_accumulator; }
    // The avatar's walking range in art x.
    double walkMinX() const;
    double walkMaxX() const;

    WorldScene(const ScreenGeometry& screen, Size viewSize, WorldPlanes world, AvatarSet avatarSet,
        WorldSceneSettings settings);

private:
    void buildWorld();
    std::shared_ptr<SpriteNode> addPlane(const SharedImage& image, double z);
    void attachFoliageSway(SpriteNode& ground, SpriteNode& front, bool frontTaken, const ShownWindow& shown);
    void addSurfaceLines();
    // Whether something shown moves too fast for the calm rate: the avatar off its feet or
    // walking, the bird flock, a shooting star, a mood's weather or an errand.
    bool movesFast() const;
    Log::Sink debugLog() const;
    void say(std::string_view line) const;

    ScreenGeometry m_screen;
    int m_pixelScale = 1;
    WorldSceneSettings m_settings;
    std::unique_ptr<RandomSource> m_ownRandom;
    RandomSource& m_random;
    std::shared_ptr<const SkyClock> m_clock;
    WorldPlanes m_world;
    GroundProfile m_ground;
    std::shared_ptr<Node> m_art;
    std::unique_ptr<Avatar> m_avatar;
    Behaviour m_behaviour;
    std::unique_ptr<WorldMotion> m_motion;
    std::unique_ptr<WorldAmbience> m_ambience;
    std::unique_ptr<PlaneStrips> m_farStrips;
    std::shared_ptr<Sky> m_sky;
    Ambience m_ambienceSpots;
    std::optional<double> m_lastTime;
    double m_accumulator = 0;
    std::optional<Point> m_lastCursorArt;
    AvatarSet m_avatarSet;
    std::vector<std::shared_ptr<SpriteNode>> m_swaySprites;
    bool m_errandActive = false;
};

}
