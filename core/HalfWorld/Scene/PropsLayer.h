#pragma once

#include "core/HalfWorld/Foundation/PlacedItem.h"
#include "core/HalfWorld/Scene/SceneParticles.h"
#include "core/HalfWorld/Scene/SwayInView.h"
#include "platform/stage/SpriteNode.h"

#include <functional>
#include <memory>
#include <string>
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
    // Told of every placed drawn custom prop: its sprite, its custom key and its item's index.
    using Watch = std::function<void(const std::shared_ptr<SpriteNode>& sprite, const std::string& key, std::size_t index)>;

    // Adds to `world`, which shows `map`; both must outlive this.
    PropsLayer(Node& world, const WorldMap& map);

    // Places the items (sorted by their feet already) and tells the walk grid about them. A lit
    // world shows them relit and takes its shadows from `lighting`; without it each prop gets its
    // own shadow.
    void place(const std::vector<PlacedItem>& items, WalkGrid& grid, const LightingLayer* lighting, const Watch& watch);
    // Shows better art of a drawn custom prop in its sprite: relit as placed, its sway and
    // animation started again, final art faded in; a lit world also takes its shadow and glows.
    void redraw(const std::shared_ptr<SpriteNode>& sprite, const PropArt& art, bool final, std::size_t index, LightingLayer* lighting);
    // Gives a sprite of swaying art the sway effect, each next one a step further in phase; a
    // tall picture sways further.
    void sway(SpriteNode& sprite, const PropArt& art, bool tall);
    // Gives their sway to the props whose frames meet `near`, the view grown by some room (scene
    // units), and takes it from the others.
    void swayNear(const Rect& near) { m_swayInView.show(near); }

    const std::vector<std::shared_ptr<SpriteNode>>& sprites() const { return m_sprites; }

    // The items as placed, in drawing order.
    std::vector<PlacedItem> ambienceItems;
    // The feet of the drawn custom props.
    std::vector<Point> customSpots;
    std::vector<TreeCrown> treeCrowns;
    // The sway phase of the last swaying prop.
    float swayPhase = 0;

private:
    // Whether a picture sways further: taller than 56 map-scaled pixels.
    bool isTall(const Canvas& canvas) const;

    Node& m_world;
    const WorldMap& m_map;
    std::vector<std::shared_ptr<SpriteNode>> m_sprites;
    SwayInView m_swayInView;
};

}
