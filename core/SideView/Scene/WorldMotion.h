#pragma once

#include "core/SideView/GroundProfile.h"
#include "core/SideView/Mood.h"
#include "core/SideView/Scene/BakedTint.h"
#include "core/SideView/Scene/MoodLayer.h"
#include "core/SideView/ShownWindow.h"
#include "core/World/SkyClock.h"
#include "core/World/Tint.h"
#include "platform/base/Log.h"
#include "platform/image/Image.h"
#include "platform/stage/SpriteNode.h"

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace dioravel {

class Avatar;
class Node;
class RandomSource;

// Everything in a side-view world that moves besides the avatar and the ambience: swaying pieces
// of the front plane, clouds, bird flocks, sun, moon and stars on the clock, the tints of the
// time of day and the mood, and the mood's weather layer. Its nodes are children of the art node.
class WorldMotion {
public:
    struct Planes {
        std::shared_ptr<SpriteNode> sky;
        std::shared_ptr<SpriteNode> far;
        std::shared_ptr<SpriteNode> ground;
        std::shared_ptr<SpriteNode> front;
    };

    struct SwayPiece {
        std::shared_ptr<SpriteNode> node;
        double baseX = 0;
        double baseY = 0;
        double waveY = 0;
        double weight = 0;
        double phase = 0;
        int offset = 0;
        // The offset was worked out at reckonedAt and holds until holdsUntil.
        double reckonedAt = 0;
        double holdsUntil = 0;
        // Outside the shown window wherever it sways: hidden, and not swayed.
        bool unseen = false;
    };

    struct Cloud {
        std::shared_ptr<SpriteNode> node;
        double x = 0;
        double y = 0;
        double speed = 0;
        double width = 0;
        bool extra = false; // shown only when sad
    };

    struct Bird {
        std::shared_ptr<SpriteNode> node;
        double dx = 0;
        double dy = 0;
        double wobble = 0;
        double flapPhase = 0;
        int frame = 0;
    };

    static constexpr double clockInterval = 60;
    static constexpr int birdCount = 7;

    WorldMotion(Node& art, Planes planes, const Image& frontImage, const GroundProfile& ground,
        std::optional<Point> village, Mood mood, std::shared_ptr<const SkyClock> clock, RandomSource& random,
        Log::Sink log = {});

    void update(double dt);

    // From now on the sky and far planes get their tints drawn into their pictures, once per
    // change, rather than blended every frame. Call once the planes' pictures are final.
    void bakeStillPlanes();
    // How many art rows from the bottom the screen shows: a cloud is drawn whole below them.
    void showRowsUpTo(double rows) { m_shownRows = rows; }
    // From now on what lies or moves outside the window is hidden instead of moved.
    void showOnly(ShownWindow window);

    // The avatar tinted with the ground from now on; it gets the current ground tint at once.
    void setAvatar(Avatar* avatar);

    const Planes& planes() const { return m_planes; }
    const std::vector<SwayPiece>& sway() const { return m_sway; }
    const std::vector<Cloud>& clouds() const { return m_clouds; }
    const std::vector<Bird>& birds() const { return m_birds; }
    const SpriteNode& sun() const { return *m_sun; }
    const SpriteNode& moon() const { return *m_moon; }
    const SpriteNode& stars() const { return *m_stars; }
    MoodLayer& moodLayer() { return m_moodLayer; }
    const std::array<double, 4>& moodAmounts() const { return m_moodAmounts; }
    double clockMinutes() const { return m_clockMinutes; }
    const Tint& groundTint() const { return m_groundTint; }
    const Tint& skyTint() const { return m_skyTint; }
    double time() const { return m_time; }
    double nightAmount() const { return m_nightAmount; }
    bool flockActive() const { return m_flockActive; }
    int flockCount() const { return m_flockCount; }
    double flockX() const { return m_flockX; }
    double flockDir() const { return m_flockDir; }
    double nextFlock() const { return m_nextFlock; }

    // The picture of a cloud w pixels wide.
    static Image cloudImage(int width);

    // Steps a test may take by itself.
    void readClock();
    void setMoodAmounts(const std::array<double, 4>& amounts) { m_moodAmounts = amounts; }
    void setNextFlock(double seconds) { m_nextFlock = seconds; }
    void launchFlock();

private:
    void buildSway(Node& art, const Image& frontImage);
    void buildClouds(Node& art);
    void buildBirds(Node& art);
    void updateSway();
    void updateClouds(double dt);
    void updateBirds(double dt);
    double flockInterval();
    void placeSkyBodies();
    void applyTints();
    double amount(Mood mood) const { return m_moodAmounts[std::size_t(mood)]; }

    Planes m_planes;
    std::optional<BakedTint> m_bakedSky;
    std::optional<BakedTint> m_bakedFar;
    RandomSource& m_random;
    std::shared_ptr<const SkyClock> m_clock;
    Log::Sink m_log;
    std::vector<SwayPiece> m_sway;
    std::vector<Cloud> m_clouds;
    double m_shownRows = 512; // all of the art
    ShownWindow m_window;
    std::vector<Bird> m_birds;
    std::array<TexturePtr, 2> m_birdFrames;
    std::shared_ptr<SpriteNode> m_sun;
    TexturePtr m_sunSmall;
    TexturePtr m_sunBig;
    bool m_sunIsBig = false;
    std::shared_ptr<SpriteNode> m_moon;
    std::shared_ptr<SpriteNode> m_stars;
    Mood m_mood;
    std::array<double, 4> m_moodAmounts {};
    // Drawn before the weather is built.
    double m_nextFlock = 0;
    MoodLayer m_moodLayer;
    double m_clockMinutes = 720;
    Avatar* m_avatar = nullptr;
    Tint m_groundTint;
    Tint m_skyTint;
    double m_time = 0;
    double m_clockTimer = 0;
    double m_nightAmount = 0;
    bool m_flockActive = false;
    int m_flockCount = 0;
    double m_flockX = 0;
    double m_flockDir = 1;
    double m_flockY = 0;
    double m_flockTrail = 0;
};

}
