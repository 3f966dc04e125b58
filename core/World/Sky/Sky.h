#pragma once

#include "core/World/ChatMood.h"
#include "core/World/Sky/SkyDrifts.h"
#include "core/World/Sky/SkyLook.h"
#include "core/World/Sky/SkyTextures.h"
#include "core/World/SkyClock.h"
#include "platform/base/Log.h"
#include "platform/stage/Node.h"
#include "platform/stage/SpriteNode.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace dioravel {

class RandomSource;

// The sky every scene kind shares: sun and moon on their arcs (the moon in its real phase), a
// star field, twinkling and shooting stars, drifting clouds, cloud shadows and fog banks over the
// ground, a multiply tint over the whole view and a pale veil. It follows the sky clock and eases
// its weather toward the chat mood. It steps itself through a repeating action: per frame only the
// drifting layers and the shooting star move; light, colour and layout are worked out on a tick
// twice a second, and a sprite is touched only when what it shows changes.
class Sky final : public Node {
public:
    enum Part : std::uint32_t {
        sun = 1,
        moon = 2,
        stars = 4,
        twinkles = 8,
        shootingStars = 16,
        clouds = 32,
        tint = 64,
        worldShadows = 128,
    };

    static constexpr std::string_view contentLayer = "effects";
    static constexpr std::string_view stepKey = "sky.step";
    static constexpr double tickSeconds = 0.5;
    static constexpr double maxStep = 0.25;
    static constexpr double moodPollSeconds = 2;
    static constexpr int cloudSlots = 8;
    static constexpr int twinkleCount = 12;
    // Shadows and fog banks are shown at twice the art pixel.
    static constexpr double driftScale = 2;

    // The band the sky's bodies use, in its parent's coordinates, and one art pixel in points.
    struct Area {
        Rect band;
        double pixel = 1;
    };
    using AreaSource = std::function<Area()>;
    // A world's own picture of one cloud: by day, at dusk or dawn, and at night.
    using CloudArt = std::array<TexturePtr, 3>;

    // What the sky runs on.
    struct Services {
        // Null: the local clock.
        std::shared_ptr<const SkyClock> clock;
        // The draws of the cloud slots, twinkle timings and shooting stars: the scene's own source.
        // Required; must outlive the sky.
        RandomSource* random = nullptr;
        // The mood file's news, asked every 2 s: a mood when it changed; empty keeps clear weather.
        std::function<std::optional<ChatMood>()> moodNews {};
        // The mood of the scene's weather while the scene has one, read every frame in place of
        // the news.
        std::function<std::optional<ChatMood>()> weatherMood {};
    };

    struct Options {
        // The "havrelle.skyEnabled" default: with false, attach builds nothing.
        bool enabled = true;
        std::uint32_t parts = 0;
        double z = 0;
        double overlayZ = 0;
        // The scene's camera: shadows without a world rectangle slide against it, and the world
        // overlay goes into its scene.
        std::shared_ptr<Node> camera;
        double pixel = 1;
        double tintStrength = 1;
        // The world's own fog, 0...1.
        std::optional<double> fog;
        // The world in scene coordinates: shadows and fog then lie on it.
        std::optional<Rect> world;
        // Empty: the view of the host when it is a scene or a scene's camera.
        AreaSource area;
        // The world's own clouds, taken in turn by the cloud slots; empty: the sky's drawn clouds,
        // tinted by the time of day.
        std::vector<CloudArt> cloudArt;
    };

    // Adds a started sky and then its overlay to host; none, with nothing added, when the sky is
    // switched off.
    static std::shared_ptr<Sky> attach(Node& host, Options options, Services services);

    Sky(std::uint32_t parts, AreaSource area, std::optional<Rect> world, double pixel, Services services,
        std::vector<CloudArt> cloudArt = {});

    // One frame: elapsed is the time of the step action. The action calls it; tests may too.
    void frame(double elapsed);
    // Light, bodies and colours for the clock's hour now; a forced tick also lays the sky out.
    void tick(bool force);

    std::uint32_t parts() const { return m_parts; }
    const std::shared_ptr<Node>& overlay() const { return m_overlay; }
    const std::shared_ptr<Node>& worldOverlay() const { return m_worldOverlay; }
    const SkyConditions& conditions() const { return m_conditions; }
    const SkyConditions& target() const { return m_target; }
    // The hour of the last tick, and its darkness.
    double hour() const { return m_hour; }
    double night() const { return m_night; }
    // The sunlight of the last tick: 1 by day, 0 with the sun down.
    double sunlight() const { return m_sunlight; }
    const SpriteNode& sunSprite() const { return *m_sun; }
    const SpriteNode& moonSprite() const { return *m_moon; }
    const SpriteNode& starField() const { return *m_starField; }
    const Node& twinkleLayer() const { return *m_twinkleLayer; }
    const SpriteNode& tintSprite() const { return *m_tintNode; }
    const SpriteNode& veil() const { return *m_veil; }
    const SpriteNode& shooter() const { return *m_shooter; }
    std::vector<const SpriteNode*> cloudSprites() const;
    std::vector<const SpriteNode*> shadowSprites() const;
    std::vector<const SpriteNode*> fogBankSprites() const;

private:
    struct Drift {
        std::shared_ptr<SpriteNode> node;
        double x = 0;
        double y = 0;
        double speed = 0;
        double depth = 0;
        double width = 0;
    };

    bool has(Part part) const { return (m_parts & part) != 0; }
    void start();
    void build();
    void buildTwinkles();
    void buildClouds();
    void buildShadows();
    void relayout();
    // The visible rectangle of the sky's parent when it is a scene or a scene's camera, else band.
    Rect coverFor(Rect band) const;
    void updateMoonTexture(double secondsSince1970);
    void placeBodies();
    // The stars the moon covers: the star field without them, the twinkles over it hidden.
    void hideStarsBehindMoon();
    void paintStars();
    void tintClouds();
    void tintView();
    void moveClouds(double dt);
    void moveShadows(double dt);
    void drift(std::vector<Drift>& drifts, double dt, double fall);
    void applyFog();
    void buildFog();
    void shoot(double dt);
    std::optional<ChatMood> weatherMood() const;
    std::optional<ChatMood> moodNews() const;

    const std::uint32_t m_parts;
    const AreaSource m_area;
    const std::optional<Rect> m_world;
    const Services m_services;
    RandomSource& m_random;
    const std::shared_ptr<Node> m_overlay = std::make_shared<Node>();
    const std::shared_ptr<Node> m_worldOverlay = std::make_shared<Node>();
    std::weak_ptr<Node> m_camera;
    double m_tintStrength = 1;
    double m_fog = 0;

    Rect m_band;
    double m_pixel;
    Rect m_cover;
    SkyConditions m_conditions;
    SkyConditions m_target;
    double m_moodPoll = 0;
    double m_lastElapsed = 0;
    double m_tickTimer = 0;
    double m_night = 0;
    double m_warm = 0;
    double m_sunlight = 1;
    double m_hour = 13;
    SunTimes m_sunTimes;
    long long m_dayStamp = -1;
    int m_phaseIndex = -1;
    int m_cloudPhase = -1;

    const std::shared_ptr<SpriteNode> m_sun = std::make_shared<SpriteNode>();
    const std::shared_ptr<SpriteNode> m_moon = std::make_shared<SpriteNode>();
    const std::shared_ptr<SpriteNode> m_starField = std::make_shared<SpriteNode>();
    const std::shared_ptr<Node> m_twinkleLayer = std::make_shared<Node>();
    std::vector<std::shared_ptr<SpriteNode>> m_twinkles;
    Size m_starFieldSize;
    std::optional<SkyTextures::StarHole> m_starHole;
    const std::shared_ptr<SpriteNode> m_shooter = std::make_shared<SpriteNode>();
    // Only with the shooting-star part: its first countdown is a draw.
    std::optional<SkyDrifts::ShootingStars> m_shootingStars;
    const std::vector<CloudArt> m_cloudArt;
    std::vector<Drift> m_clouds;
    std::vector<Drift> m_shadows;
    std::vector<Drift> m_fogBanks;
    const std::shared_ptr<SpriteNode> m_tintNode;
    const std::shared_ptr<SpriteNode> m_veil;
    const int m_baseClouds;
};

}
