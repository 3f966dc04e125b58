#pragma once

#include "core/HalfWorld/Ambient/AmbientArt.h"
#include "core/HalfWorld/Ambient/AmbientHost.h"
#include "core/HalfWorld/Foundation/PlacedItem.h"
#include "core/HalfWorld/MapGen/Tile.h"
#include "core/HalfWorld/MapGen/WorldMap.h"
#include "core/Primitives/RawValue.h"
#include "platform/stage/SpriteNode.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace dioravel {

// The z of a creature's shadow on the ground: over the ground and the props' own shadows.
inline constexpr double creatureShadowZ = -4900;

// The small moving life of one top-down world: flocks, a hawk, chimney smoke, butterflies,
// fireflies, rabbits, hares, deer, ducks, ripples, dragonflies, dust, heat shimmer, tumbleweed and
// snow gusts. Which kinds a world gets follows from its settings and map; how many from the
// density setting, read again every 3 s; night fades them. Every creature is a node of the
// scene moved here or by its own actions; motion draws from the host's random source. Positions
// are map pixels (y down) unless said otherwise. Main thread only.
class HalfAmbience : public std::enable_shared_from_this<HalfAmbience> {
public:
    enum class Recipe { birds,
        hawk,
        smoke,
        butterflies,
        fireflies,
        rabbits,
        hares,
        deer,
        ducks,
        ripples,
        dragonflies,
        dust,
        heatShimmer,
        tumbleweed,
        snowGusts };
    using Recipes = std::set<Recipe>;
    enum class Kind { rabbit,
        hare,
        deer,
        duck };
    using DensitySource = std::function<double()>;

    // Builds the life of the host's world; names (none: the world's own list) add recipes.
    static std::shared_ptr<HalfAmbience> make(std::shared_ptr<AmbientHost> host, std::vector<PlacedItem> items,
        const std::optional<std::vector<std::string>>& names = std::nullopt, AmbientArt& art = AmbientArt::shared(),
        DensitySource density = {});
    // With the recipes chosen already.
    static std::shared_ptr<HalfAmbience> make(std::shared_ptr<AmbientHost> host, std::vector<PlacedItem> items, Recipes recipes,
        AmbientArt& art = AmbientArt::shared(), DensitySource density = {});

    // One frame of dt seconds, after the avatar and the camera moved.
    void update(double dt);
    // Takes every node of this life out of the scene and empties every family.
    void removeAll();

    // The recipes of a world: its own guess joined with the named ones; none on a pre-rendered map.
    static Recipes recipes(const WorldSpec& spec, const WorldMap& map, const std::optional<std::vector<std::string>>& names, bool sky);
    struct Darkness {
        bool night = false;
        bool dark = false;
    };
    static Darkness isDark(const WorldSpec& spec);
    // The share of water tiles; 0 on an empty or pre-rendered map.
    static double waterFraction(const WorldMap& map);
    // The line HAVRELLE_TIMING prints at the start.
    static std::string timingLine(const Recipes& recipes, double density);
    // Frame i of a list taken as a cycle, backwards for negative i.
    static const TexturePtr& pick(const std::vector<TexturePtr>& frames, long long i);

    // Terrain tests over the ambience's map and the scene's blockers.
    std::optional<Tile> tileAt(Point p) const;
    bool standable(Point p, double half) const;
    bool openWater(Point p) const;
    bool shore(Point p) const;
    std::optional<Point> spot(Rect rect, double inset, int tries, const std::function<bool(Point)>& accept);
    // The visible part of the world, map pixels: origin at the top-left corner.
    Rect viewRect() const;

    // --- Read by tests and the benchmark. ---
    const Recipes& recipeSet() const { return m_recipes; }
    double density() const { return m_density; }
    double nightness() const { return m_nightness; }
    double pixelScale() const { return m_k; }
    double clock() const { return m_time; }
    const std::vector<std::shared_ptr<Node>>& owned() const { return m_owned; }

    struct Bird {
        std::shared_ptr<SpriteNode> node;
        std::shared_ptr<SpriteNode> shadow;
        Point offset;
        double phase = 0;
    };
    struct Flock {
        std::vector<Bird> birds;
        Point p;
        Point v;
    };
    struct Hawk {
        std::shared_ptr<SpriteNode> node;
        std::shared_ptr<SpriteNode> shadow;
        Point centre;
        double angle = 0;
        double radius = 0;
    };
    struct Chimney {
        Point p;
        double timer = 0;
    };
    struct Critter {
        Kind kind = Kind::rabbit;
        // Its kind's frames and scale, looked up once rather than every frame.
        const std::vector<TexturePtr>* frames = nullptr;
        double scale = 0;
        std::shared_ptr<SpriteNode> node;
        std::shared_ptr<SpriteNode> shadow;
        Point p;
        std::vector<Point> path;
        double hop = 0;
        double idle = 0;
        bool fleeing = false;
        bool fading = false;
    };
    struct Flier {
        std::shared_ptr<SpriteNode> node;
        Point home;
        Point target;
        double phase = 0;
        std::vector<TexturePtr> frames;
        double wait = 0;
    };
    struct Firefly {
        std::shared_ptr<SpriteNode> node;
        Point home;
        double phase = 0;
    };
    struct Dragonfly {
        std::shared_ptr<SpriteNode> node;
        Point home;
        Point p;
        Point to;
        double wait = 0;
    };
    struct Mote {
        std::shared_ptr<SpriteNode> node;
        double speed = 0;
        double phase = 0;
    };
    struct Band {
        std::shared_ptr<SpriteNode> node;
        double y = 0;
        double phase = 0;
    };
    struct Weed {
        std::shared_ptr<SpriteNode> node;
        std::shared_ptr<SpriteNode> shadow;
        Point p;
        double v = 0;
        double t = 0;
    };
    const std::vector<Flock>& flocks() const { return m_flocks; }
    const std::optional<Hawk>& hawk() const { return m_hawk; }
    const std::vector<Chimney>& chimneys() const { return m_chimneys; }
    const std::vector<Critter>& critters() const { return m_critters; }
    const std::vector<Flier>& butterflies() const { return m_butterflies; }
    const std::vector<Firefly>& fireflies() const { return m_fireflies; }
    const std::vector<Dragonfly>& dragonflies() const { return m_dragonflies; }
    const std::vector<Mote>& dust() const { return m_dust; }
    const std::vector<Band>& shimmer() const { return m_shimmer; }
    const std::optional<Weed>& weed() const { return m_weed; }

    // The drawn art of every kind, shown where the asset library has none.
    static std::vector<Canvas> birdCanvases();
    static std::vector<Canvas> hawkCanvases();
    static std::vector<Canvas> puffCanvases();
    static Canvas shadowCanvas(int width, int height);
    static std::vector<Canvas> critterCanvases(Kind kind);
    static Canvas ringCanvas();
    static std::vector<Canvas> butterflyCanvases(int palette);
    static Canvas fireflyCanvas();
    static std::vector<Canvas> dragonflyCanvases();
    static Canvas shimmerCanvas();
    static Canvas tumbleweedCanvas();

    HalfAmbience(std::shared_ptr<AmbientHost> host, std::vector<PlacedItem> items, Recipes recipes, AmbientArt& art, DensitySource density);

private:
    void build();
    double readNightness() const;
    // Tags the node, adds it to the scene or its camera and keeps it; nothing once the scene is gone.
    void add(const std::shared_ptr<Node>& node, bool camera, std::string_view layer);
    // Drops nodes that left the scene once more than 400 are kept.
    void pruneOwned();
    // Where a map point shows in the scene.
    Point scenePoint(Point p) const;
    // World pixels of a kind's sprite: k times the library fit.
    double sc(std::string_view kind) const;
    RandomSource& random() { return m_host->random(); }
    double uniform(double low, double high);

    // Birds, hawk and smoke.
    const std::vector<TexturePtr>& birdFrames();
    const std::vector<TexturePtr>& hawkFrames();
    const TexturePtr& puff();
    const TexturePtr& shadowTexture(int width, int height);
    void updateBirds(double dt, Rect view);
    void spawnFlock(Rect view);
    void addHawk();
    void updateHawk(double dt, Rect view);
    void findChimneys();
    void updateSmoke(double dt, Rect view);

    // Critters.
    struct KindTable;
    static const KindTable& table(Kind kind);
    const std::vector<TexturePtr>& critterFrames(Kind kind);
    void addCritter(Kind kind);
    std::optional<Point> spawnSpot(Kind kind, Rect view, Point fox);
    bool fits(Kind kind, Point p) const;
    bool clearLine(Kind kind, Point a, Point b) const;
    void stepCritter(std::size_t i, double dt, Rect view, Point fox);
    void fadeAndRespawn(std::size_t i);
    void respawn(const std::shared_ptr<SpriteNode>& node);
    void updateCritters(double dt, Rect view, Point fox);

    // Ripples.
    void updateRipples(double dt, Rect view);

    // Insects.
    std::vector<Point> flowerSpots(Rect rect);
    std::vector<TexturePtr> butterflyFrames(int index);
    void addButterflies();
    void updateButterflies(double dt, Rect view);
    void addFireflies();
    void updateFireflies();
    void addDragonflies();
    void updateDragonflies(double dt);

    // Air.
    void addDust();
    void updateDust(double dt);
    void addShimmer();
    void updateShimmer();
    void updateTumbleweed(double dt, Rect view);
    void updateGusts(double dt);

    std::shared_ptr<AmbientHost> m_host;
    AmbientArt& m_art;
    DensitySource m_densitySource;
    Recipes m_recipes;
    WorldMap m_map;
    double m_k = 1;
    std::vector<PlacedItem> m_items;
    bool m_night = false;
    double m_density = 0.6;
    double m_densityCheck = 3;
    double m_nightness = 0;
    double m_skyCheck = 2;
    double m_time = 0;
    std::vector<std::shared_ptr<Node>> m_owned;
    std::vector<Flock> m_flocks;
    double m_flockTimer = 4;
    std::optional<Hawk> m_hawk;
    std::vector<Chimney> m_chimneys;
    std::vector<Flier> m_butterflies;
    std::vector<Firefly> m_fireflies;
    // Whether the last update hid every firefly: until they glow again they stay so untouched.
    bool m_firefliesHidden = false;
    std::vector<Critter> m_critters;
    double m_rippleTimer = 0.5;
    std::vector<Dragonfly> m_dragonflies;
    std::vector<Mote> m_dust;
    std::vector<Band> m_shimmer;
    std::optional<Weed> m_weed;
    double m_weedTimer = 6;
    double m_gustTimer = 2;
};

template<>
struct RawValueNames<HalfAmbience::Recipe> {
    static constexpr std::array<std::string_view, 15> names { "birds", "hawk", "smoke", "butterflies", "fireflies", "rabbits", "hares",
        "deer", "ducks", "ripples", "dragonflies", "dust", "heatShimmer", "tumbleweed", "snowGusts" };
};

template<>
struct RawValueNames<HalfAmbience::Kind> {
    static constexpr std::array<std::string_view, 4> names { "rabbit", "hare", "deer", "duck" };
};

}
