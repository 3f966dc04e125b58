#pragma once

#include "core/SideView/GroundProfile.h"
#include "platform/stage/Geometry.h"
#include "platform/stage/SpriteNode.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace dioravel {

class Node;
class RandomSource;

// The side-view mood's weather over the world: rain with splashes (sad), snow with a frost rim on
// the walkable surfaces (icy), a small party at the village with villagers, lanterns and confetti
// (happy). Every node is made once, hidden, and reused; the amounts given each frame (0...1)
// decide what shows. Art pixels, y up.
class MoodLayer {
public:
    static constexpr int dropCount = 150;
    static constexpr int splashCount = 16;
    static constexpr int flakeCount = 120;
    static constexpr int confettiCount = 60;
    static constexpr int columns = 896;
    static constexpr double top = 512;

    MoodLayer(Node& art, const GroundProfile& ground, std::optional<Point> village, RandomSource& random);

    void updateRain(double dt, double amount);
    void updateSnow(double dt, double time, double amount);
    void updateParty(double dt, double time, double amount, double night);

    // Tinted like the ground plane: the frost sheet, the lantern string and the villagers.
    const std::vector<std::shared_ptr<SpriteNode>>& groundTinted() const { return m_groundTinted; }
    SpriteNode& frost() { return *m_frost; }
    const Node& party() const { return *m_party; }
    // The highest surface height of a column, -1 where none covers it.
    int topAt(int column) const { return m_tops[std::size_t(std::clamp(column, 0, columns - 1))]; }

    struct Drop {
        std::shared_ptr<SpriteNode> node;
        double x = 0;
        double y = 0;
    };
    struct Splash {
        std::shared_ptr<SpriteNode> node;
        double life = 0;
    };
    struct Flake {
        std::shared_ptr<SpriteNode> node;
        double baseX = 0;
        double y = 0;
        double speed = 0;
        double phase = 0;
    };
    struct Confetti {
        std::shared_ptr<SpriteNode> node;
        double x = 0;
        double y = 0;
        double speed = 0;
        double phase = 0;
    };
    struct Villager {
        std::shared_ptr<SpriteNode> node;
        std::array<TexturePtr, 2> frames;
        double phase = 0;
        int frame = 0;
    };
    struct Lantern {
        std::shared_ptr<SpriteNode> node;
        std::shared_ptr<SpriteNode> halo;
        double x = 0;
        double phase = 0;
        int bob = 0;
    };

    const std::vector<Drop>& drops() const { return m_drops; }
    const std::vector<Splash>& splashes() const { return m_splashes; }
    const std::vector<Flake>& flakes() const { return m_flakes; }
    const std::vector<Confetti>& confetti() const { return m_confetti; }
    const std::vector<Villager>& villagers() const { return m_villagers; }
    const std::vector<Lantern>& lanterns() const { return m_lanterns; }

    // Starts a splash at a landing point; nothing when all are busy.
    void splash(double x, double y);

private:
    void buildRain(Node& art);
    void buildSnow(Node& art);
    void buildParty(Node& art, const GroundProfile& ground, std::optional<Point> village);
    double topUnder(double x) const;

    RandomSource& m_random;
    std::vector<std::shared_ptr<SpriteNode>> m_groundTinted;
    std::vector<int> m_tops;
    std::vector<Drop> m_drops;
    // Drops and flakes from these on are hidden.
    int m_shownDrops = 0;
    int m_shownFlakes = 0;
    std::vector<Splash> m_splashes;
    std::vector<Flake> m_flakes;
    std::vector<Confetti> m_confetti;
    std::vector<Villager> m_villagers;
    std::vector<Lantern> m_lanterns;
    std::shared_ptr<SpriteNode> m_frost;
    std::shared_ptr<Node> m_party;
};

}
