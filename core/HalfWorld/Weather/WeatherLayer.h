#pragma once

#include "core/World/ChatMood.h"
#include "core/World/WeatherLook.h"
#include "platform/stage/Geometry.h"
#include "platform/stage/Node.h"
#include "platform/stage/SpriteNode.h"
#include "platform/stage/Texture.h"

#include <memory>
#include <vector>

namespace dioravel {

class MoodSoundtrack;
class RandomSource;

// The mood's weather over one top-down scene, in view coordinates (the scene hangs `node()` on its
// camera): a colour grade (multiply, add and a veil), light shafts, two aurora bands, a sunset
// glow, lightning with its bolt and flash, and fixed pools of hearts, fog banks, rain drops,
// splashes, sleet and glints. A new mood fades in over two seconds; every frame steps the effects,
// fires lightning and hands the weather to the soundtrack's weather sounds. Every node and texture
// is made once, with the layer; a frame only shows, hides, moves, tints and fades them. Main thread
// only.
class WeatherLayer {
public:
    static constexpr double fadeSeconds = 2;
    // Relative to the layer's node: the grade, veil, glows, light shafts, aurora, fog and glints
    // lie below this depth; the drops, splashes, sleet, hearts, bolt and flash above it.
    static constexpr double gradeTopZ = 24000;

    struct Services {
        // Hears the mood, the weather and the thunder, and counts the layer as a listener while it
        // lives; null plays no sound (a still picture, a test).
        MoodSoundtrack* soundtrack = nullptr;
        // The draws of particle motion and lightning; null takes a system source of the layer's
        // own, so the weather draws nothing from anyone else's. Must outlive the layer.
        RandomSource* random = nullptr;
        // The sky draws the fog, so the layer's fog banks stay hidden.
        bool skyOwnsFog = false;
    };

    // A member of a particle pool, in the layer's coordinates (view centre origin, y up).
    struct Particle {
        std::shared_ptr<SpriteNode> node;
        double x = 0;
        double y = 0;
        double speed = 0; // the member's own speed factor
        double phase = 0; // its sway phase; a splash's age in seconds
    };
    // A glint pinned to a world point.
    struct Glint {
        std::shared_ptr<SpriteNode> node;
        double wx = 0;
        double wy = 0;
        double life = 1;
        double age = 0;
    };

    // Each pool hangs on a group node of its own; a pool that shows nothing is hidden whole.
    struct Pools {
        std::shared_ptr<Node> heartGroup, fogGroup, dropGroup, splashGroup, sleetGroup, glintGroup;
        std::vector<Particle> hearts;
        std::vector<Particle> fogBanks;
        std::vector<Particle> drops;
        std::vector<Particle> splashes;
        std::vector<Particle> sleet;
        std::vector<Glint> glints;
    };
    static constexpr std::size_t heartCount = 48, fogCount = 5, dropCount = 180, splashCount = 20, sleetCount = 140,
                                 glintCount = 70;

    // The full-view sprites and the other single nodes.
    struct Sprites {
        std::shared_ptr<SpriteNode> mulGrade, addGrade, veil, flash, shafts, sunsetGlow, bolt;
        std::vector<std::shared_ptr<SpriteNode>> aurora;
    };

    WeatherLayer(Size viewSize, bool snowyWorld, Services services);
    ~WeatherLayer();
    WeatherLayer(const WeatherLayer&) = delete;
    WeatherLayer& operator=(const WeatherLayer&) = delete;

    // From now on the weather is heard through `soundtrack` (a layer made without one, off the
    // main thread); the layer counts as its listener while it lives. Main thread; once.
    void hearThrough(MoodSoundtrack* soundtrack);
    // Fades from the look on screen toward the mood's (at once when instant) and tells the
    // soundtrack; ignores, unless instant, the mood and intensity it already shows or fades to.
    void set(ChatMood mood, double intensity, bool instant);
    // One frame: dt in seconds, the camera's position in scene points.
    void update(double dt, Point camera);
    // One lightning strike now: flash, bolt and thunder.
    void strike();

    const std::shared_ptr<Node>& node() const { return m_node; }
    ChatMood mood() const { return m_mood; }
    const WeatherLook& look() const { return m_look; }
    double fade() const { return m_fade; }
    double nextStrike() const { return m_nextStrike; }
    double strikeAge() const { return m_strikeAge; }
    // The world permits auroras (not a pre-rendered one); the scene sets it once.
    bool allowsAurora = true;
    // The sunlight falling now, 0 ... 1: the light shafts and glints fade with it, so that a
    // happy mood shows no sunbeams at night. The scene sets it every frame.
    double sunlight = 1;

    const Sprites& sprites() const { return m_sprites; }
    // Whether the view is graded and the grade holds still: the fade is over, a grade, the veil or
    // the sunset glow shows, and nothing below gradeTopZ moves over large parts of the view (light
    // shafts, an aurora, fog banks).
    bool holdsStillGrade() const;
    const Pools& pools() const { return m_pools; }

private:
    struct Textures {
        std::vector<TexturePtr> hearts, rain, glints, bolts;
        TexturePtr fog, splash;
    };

    void build();
    void buildPools();
    void writeSound();
    void applyGrade();
    void moveLight(Point camera);
    void applyStrike();
    void stepHearts(double dt);
    void stepFog(double dt, Point camera);
    void stepRain(double dt);
    void stepSplashes(double dt);
    void stepSleet(double dt);
    void stepGlints(double dt, Point camera);
    void splash(double x, double y);
    // How many members of a pool of `size` a share shows.
    static std::size_t shown(double share, std::size_t size);
    // Shows or hides a pool's group; returns whether it shows (only then is it stepped).
    template<class Pool>
    static bool showPool(Node& group, Pool& pool, bool shows);
    double halfWidth() const { return m_size.width / 2 + 3; }
    double halfHeight() const { return m_size.height / 2 + 3; }
    double draw(double low, double high);

    const std::shared_ptr<Node> m_node = std::make_shared<Node>();
    const Size m_size;
    const bool m_snowyWorld;
    Services m_services;
    std::unique_ptr<RandomSource> m_ownRandom;
    RandomSource& m_random;
    ChatMood m_mood = ChatMood::neutral;
    WeatherLook m_from;
    WeatherLook m_target;
    // A mood was set: m_target is its look.
    bool m_aimed = false;
    WeatherLook m_look;
    double m_fade = 1;
    double m_strikeAge = 99;
    double m_nextStrike = 2;
    double m_time = 0;
    Textures m_textures;
    Sprites m_sprites;
    Pools m_pools;
};

}
