#pragma once

#include "core/SideView/Ambience/Ambience.h"
#include "core/SideView/Ambience/AmbienceArt.h"
#include "core/SideView/GroundProfile.h"
#include "core/SideView/ShownWindow.h"
#include "platform/stage/SpriteNode.h"
#include "platform/stage/Texture.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace dioravel {

// The life of a side-view world beyond its avatar: falling particles, a far plane drifting a few
// pixels to and fro, far bird flocks, butterflies by day and fireflies by night, chimney smoke and
// water shimmer. Every node is made at construction as a child of the art node, in plane
// coordinates; the frame step only moves, shows, hides and retextures them. How much is shown
// follows the density (0...1) and the night amount (0 day ... 1 night).
class WorldAmbience {
public:
    using LogFunction = std::function<void(std::string_view)>;
    // A value 0...1 read now.
    using Reading = std::function<double()>;

    struct Particle {
        std::shared_ptr<SpriteNode> node;
        double x = 0; // bottom-left corner
        double y = 0;
        double vy = 0; // falling speed, px/s, down positive
        double drift = 0; // sideways speed, px/s, right positive
        double phase = 0;
        std::vector<TexturePtr> frames;
        int frame = 0;
    };

    struct Flyer {
        std::shared_ptr<SpriteNode> node;
        double homeX = 0;
        double homeY = 0;
        double phase = 0;
        double rehome = 0; // seconds until a butterfly picks a new home
        std::vector<TexturePtr> frames;
        int frame = 0;
    };

    struct Puff {
        std::shared_ptr<SpriteNode> node;
        double x = 0;
        double y = 0;
        double age = 0;
        bool live = false;
    };

    struct Shimmer {
        std::shared_ptr<SpriteNode> node;
        double baseX = 0;
        std::vector<TexturePtr> frames;
        int frame = 0;
    };

    struct Flock {
        double x = 0; // the lead bird
        double y = 0;
        double dir = 1;
        int count = 0;
        bool active = false;
    };

    // art: the parent of every node made here; far: the far-plane sprite (anchor at its
    // bottom-left); libraryRoot: the world's asset library folder. night gives the sky's night
    // amount (re-read every 30 s; without it, it is always day), density the ambience density
    // (re-read every 2 s). random: the scene's source, which must outlive the ambience. log takes
    // the one summary line.
    WorldAmbience(
        Node& art, std::shared_ptr<SpriteNode> far, GroundProfile ground, Ambience ambience,
        std::optional<std::filesystem::path> libraryRoot, Reading night, RandomSource& random, LogFunction log = {},
        Reading density = [] { return Ambience::density(); });

    // The frame step; the scene holds dt inside 0...0.25 s.
    void update(double dt);
    // From now on what moves outside the window is hidden instead of moved.
    void showOnly(ShownWindow window) { m_window = window; }

    // Home points of butterflies and fireflies: the flowers, then points along wide surfaces.
    static std::vector<Point> anchors(const GroundProfile& ground, std::span<const Point> flowers);
    // The library sprite of a particle kind.
    static std::optional<AmbienceArt::Sprite> libraryParticle(std::string_view kind, std::string_view biome,
        const std::optional<std::filesystem::path>& root);
    // The drawn frames of a particle kind; a leaf (of a random colour) for any kind not drawn.
    std::vector<TexturePtr> placeholderParticle(std::string_view kind) const;

    const Ambience& ambience() const { return m_ambience; }
    double time() const { return m_time; }
    double density() const { return m_density; }
    double night() const { return m_night; }
    int farOffset() const { return m_farOffset; }
    const std::vector<Particle>& particles() const { return m_particles; }
    const std::vector<Flyer>& butterflies() const { return m_butterflies; }
    const std::vector<Flyer>& fireflies() const { return m_fireflies; }
    const std::vector<std::shared_ptr<SpriteNode>>& farBirds() const { return m_farBirds; }
    const Flock& flock() const { return m_flock; }
    double nextFlock() const { return m_nextFlock; }
    const std::vector<std::vector<Puff>>& puffs() const { return m_puffs; }
    const std::vector<Shimmer>& shimmers() const { return m_shimmers; }
    const std::vector<Point>& anchorPoints() const { return m_anchors; }

private:
    void padFar();
    void buildParticles(Node& art);
    void buildFarBirds(Node& art);
    void buildButterflies(Node& art);
    void buildFireflies(Node& art);
    void buildSmoke(Node& art);
    void buildWater(Node& art);

    void updateFar();
    void updateParticles(double dt);
    void updateFarBirds(double dt);
    void updateFlyers(double dt);
    void updateSmoke(double dt);
    void updateWater(double dt);

    void respawn(Particle& particle, std::string_view kind, bool anywhere) const;
    void hideShimmersByDensity();
    Point randomAnchor() const;
    // The library sprite for the tags, else the drawn frames at their own size.
    AmbienceArt::Sprite look(std::span<const std::string_view> tags, std::vector<TexturePtr> drawn) const;
    static std::shared_ptr<SpriteNode> makeSprite(Node& art, const AmbienceArt::Sprite& look, double z);
    // Shows the frame of a particle or flyer when it is not shown already.
    template<typename Animated>
    static void showFrame(Animated& item, int index)
    {
        if (index == item.frame)
            return;
        item.frame = index;
        item.node->setTexture(item.frames[std::size_t(index)]);
    }
    // The frame a non-negative clock shows: its whole part (truncated) modulo the count.
    static int cycled(double clock, std::size_t count) { return int(std::uint64_t(clock) % count); }

    Ambience m_ambience;
    GroundProfile m_ground;
    std::shared_ptr<SpriteNode> m_far;
    std::optional<std::filesystem::path> m_libraryRoot;
    Reading m_readNight;
    Reading m_readDensity;
    RandomSource& m_random;
    double m_time = 0;
    double m_density = 0;
    double m_densityTimer = 2;
    double m_night = 0;
    double m_nightTimer = 30;
    int m_farOffset = 0;
    std::vector<Particle> m_particles;
    std::vector<Flyer> m_butterflies;
    std::vector<Flyer> m_fireflies;
    std::vector<std::shared_ptr<SpriteNode>> m_farBirds;
    std::vector<TexturePtr> m_farBirdFrames;
    Flock m_flock;
    double m_nextFlock = 0;
    std::vector<std::vector<Puff>> m_puffs;
    std::vector<double> m_puffTimers;
    std::vector<Shimmer> m_shimmers;
    double m_shimmerTimer = 0;
    std::vector<Point> m_anchors;
    ShownWindow m_window;
};

}
