#pragma once

#include "core/HalfWorld/Kestrow/KestrowAmbienceData.h"
#include "core/World/AmbienceDial.h"
#include "platform/stage/Node.h"
#include "platform/stage/SpriteNode.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace dioravel {

class KestrowAmbienceLoader;
class LoadedBakedWorld;
class RandomSource;

// The campus brought to life on its analysed data: students walk the footpaths, flocks of birds
// cross, autumn leaves fall from the crowns, flags wave on the chapel and the arena, a fountain
// sprays at the statue, and at night lamps glow and windows light up in groups. Positions are map
// pixels (y down); a map point (x, y) sits on the node at (x, flipHeight - y). On the campus map
// (`sorted` false) the owner scales the node to the screen; in the pre-rendered top-down world
// (`sorted` true) every sprite's z follows its map y. Idle until the data arrive. Main thread only.
class KestrowAmbience final : public Node {
public:
    static constexpr std::string_view nodeName = "kestrowAmbience";
    // Fixed in the campus picture: the buildings that carry flags and the fountain's statue.
    static constexpr std::string_view chapel = "Kestrow Chapel";
    static constexpr std::string_view arena = "Marren Arena";
    static constexpr std::string_view statue = "Founders Statue";
    static constexpr double chapelFlagY = 497;
    static constexpr Point fountainPoint { 1164, 803 };
    static constexpr double walkSpeed = 7;
    static constexpr double maxStep = 0.1;

    struct Services {
        // 0...1, read every frame; empty reads 0.6.
        std::function<double()> density;
        // Nightness now, 0...1; empty reads 0.
        std::function<double()> night;
        // The hour now, 0...24; empty reads 13.
        std::function<double()> hour;
        // The month now, 1...12; empty reads 1.
        std::function<int()> month;
        // The library's frames of an asset, none when it has none; empty: no library.
        std::function<std::optional<AmbienceDial::Frames>(std::string_view id)> asset;
        // The owner's source; required, must outlive the node.
        RandomSource* random = nullptr;
    };

    struct Walker {
        std::shared_ptr<SpriteNode> node;
        std::vector<TexturePtr> frames;
        Point p;
        Point target;
        int dirX = 0;
        int dirY = 0;
        double pause = 0;
        double age = 0;
        double life = 0;
        double frame = 0;
        bool leaving = false;
    };

    KestrowAmbience(double flipHeight, bool sorted, Services services);

    // Set by the owner.
    double boost = 1;
    Rect viewRect;
    std::optional<Point> avoid;
    double pointsPerMapPixel = 1;

    // Asks the loader for the campus data (from the baked world when given), holding the node
    // weakly.
    void start(KestrowAmbienceLoader& loader, std::shared_ptr<const LoadedBakedWorld> baked = nullptr);
    // The data arrived: the fixtures appear, and the next nightness check builds the lights.
    void deliver(std::shared_ptr<const KestrowAmbienceData> data);
    // One frame at time stamp `time` (seconds).
    void tick(double time);

    // The walkers wanted at a density: (2 density + 2) rounded, twice on the map; none at 0.01 or below.
    int wantedWalkers(double density) const;
    // The light layers' alpha for a nightness at an hour: lamps, then window groups 0, 1, 2.
    static std::array<double, 4> lightLevels(double night, double hour);

    bool sorted() const { return m_sorted; }
    double flipHeight() const { return m_flipHeight; }
    const std::shared_ptr<const KestrowAmbienceData>& data() const { return m_data; }
    const std::vector<Walker>& walkers() const { return m_walkers; }
    double clock() const { return m_clock; }
    double night() const { return m_night; }
    double leafTimer() const { return m_leafTimer; }
    const Rect& lightRect() const { return m_lightRect; }
    // Lamps, then window groups 0, 1 and 2: each a node of the tiles of its bitmap that hold light.
    const std::vector<std::shared_ptr<Node>>& lightLayers() const { return m_lightLayers; }

    // Spawning and stepping, for tests: a walker appended when one could be placed.
    bool spawnWalker();
    void stepWalkers(double dt, int keep);
    // The next cell centre for a walker, turning it; none when it must wait.
    std::optional<Point> nextCell(Walker& walker);
    void birds();
    void leaf();

private:
    Point nodePoint(Point map) const { return { map.x, m_flipHeight - map.y }; }
    double z(double sortedZ, double mapZ) const { return m_sorted ? sortedZ : mapZ; }
    std::vector<TexturePtr> strollerFrames();
    void placeFixtures();
    void addFlag(Point at, double z);
    void addFountain(Point at);
    void buildLights();
    void addLightTiles(Node& layer, const TexturePtr& bitmap, double s);
    void updateLights(bool instant);

    const double m_flipHeight;
    const bool m_sorted;
    Services m_services;
    RandomSource& m_random;
    std::shared_ptr<const KestrowAmbienceData> m_data;
    double m_clock = 0;
    std::optional<double> m_lastTime;
    double m_night = 0;
    double m_nextNightCheck = 0;
    double m_nextBirds = 8;
    double m_leafTimer = 0;
    double m_nextSpawn = 0;
    std::vector<Walker> m_walkers;
    Rect m_lightRect;
    bool m_lightsCover = false;
    std::vector<std::shared_ptr<Node>> m_lightLayers;
};

}
