#pragma once

#include "core/HalfWorld/Foundation/PlacedItem.h"
#include "core/HalfWorld/Judgement/WorldJudgement.h"
#include "core/HalfWorld/Scene/GlowFlickers.h"
#include "core/HalfWorld/Scene/NightLights.h"
#include "platform/stage/CameraNode.h"
#include "platform/stage/SpriteNode.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace dioravel {

class RandomSource;
struct WorldMap;
struct WorldSpec;

// The light of a world shown through the post effect: its props relit, the shadow layer, lava
// glows, motes on the camera and water sparkles; and the night lights over the sky's tint, which
// any world may use, among them the lamp glows and the pools they cast (dark by day). Main thread
// only, like the scene.
class LightingLayer {
public:
    // Adds to `world`, which shows `map` of a world of `spec` as `judgement` reads it; the night
    // lights follow `night`. Every reference must outlive this.
    LightingLayer(Node& world, const WorldSpec& spec, const WorldMap& map, const WorldJudgement& judgement,
        RandomSource& random, NightLights::NightSource night);
    ~LightingLayer();

    // A prop's picture as a lit world shows it: cut where it stands in water, then relit.
    Canvas litCanvas(const PropArt& art, double x, double y) const;
    // Everything lit about these props and the map; motes go on the camera over a view this size.
    void add(const std::vector<PlacedItem>& items, CameraNode& camera, Size view);
    // The lights over the sky's tint, made on first use.
    NightLights& nightLights();

    // The foot of the lit item at index; none before add() or past its items.
    std::optional<Point> footOf(std::size_t index) const;
    // Better art for the lit item at index (a drawn custom prop arrived): its shadow is baked
    // again 0.3 s later (with any other change in between), and final art gets its own glows.
    void replaceArt(std::size_t index, const PropArt& art, bool final);

private:
    void addGlows(const Light::Look& look, std::size_t index);
    TexturePtr shadowTexture() const;
    void addLavaGlow();
    // Flickers a glow already among the layer's nodes from high down to low and back, each way
    // taking `duration`.
    void flicker(const std::shared_ptr<Node>& glow, double low, double high, double duration);
    void addMotes(const Light::Look& look, CameraNode& camera, Size view);
    void addWaterSparkles(const Light::Look& look);
    double worldHeight() const;

    Node& m_world;
    const WorldSpec& m_spec;
    const WorldMap& m_map;
    const WorldJudgement& m_judgement;
    RandomSource& m_random;
    NightLights::NightSource m_night;
    // The point glow and the pool under it, made at the first glow.
    std::optional<std::pair<TexturePtr, TexturePtr>> m_glowTextures;
    std::unique_ptr<NightLights> m_nightLights;
    GlowFlickers m_flickers;
    // The items as lit, in placement order, and the glows of each.
    std::vector<PlacedItem> m_items;
    std::vector<std::vector<std::shared_ptr<Node>>> m_glows;
    std::shared_ptr<SpriteNode> m_shadows;
};

}
