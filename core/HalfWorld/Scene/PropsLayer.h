#pragma once

#include "core/HalfWorld/Foundation/PlacedItem.h"
#include "core/HalfWorld/Scene/SceneParticles.h"
#include "platform/stage/SpriteNode.h"

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace dioravel {

class LightingLayer;
class WalkGrid;
struct WorldMap;

// The props of a world as sprites standing on their feet, sorted by the y of their feet, with
// their shadows, sway, blockers, occluders and the spots worth walking to; and the tree crowns
// leaves fall from. Main thread only, like the scene.
class PropsLayer {
public:
    // Says once that a part of the world is not there yet.
    using Missing = std::function<void(std::string_view)>;

    // Adds to `world`, which shows `map`; both must outlive this.
    PropsLayer(Node& world, const WorldMap& map);

    // Places the items (sorted by their feet already) and tells the walk grid about them. A lit
    // world shows them relit and takes its shadows from `lighting`; without it each prop gets its
    // own shadow.
    void place(const std::vector<PlacedItem>& items, WalkGrid& grid, const LightingLayer* lighting, const Missing& sayMissing);
    // Gives a sprite of swaying art the sway effect, each next one a step further in phase; a
    // tall picture sways further.
    void sway(SpriteNode& sprite, const PropArt& art, bool tall);

    const std::vector<std::shared_ptr<SpriteNode>>& sprites() const { return m_sprites; }

    // The items as placed, in drawing order.
    std::vector<PlacedItem> ambienceItems;
    // The feet of the drawn custom props.
    std::vector<Point> customSpots;
    std::vector<TreeCrown> treeCrowns;
    // The sway phase of the last swaying prop.
    float swayPhase = 0;

private:
    Node& m_world;
    const WorldMap& m_map;
    std::vector<std::shared_ptr<SpriteNode>> m_sprites;
};

}
