/*
 * Builds the small worlds in which the WorldAmbience tests run, and counts what they show. A World
 * owns the nodes, the random source and the settings that its ambience reads through callbacks, so
 * a test can change density or night between updates and see the effect.
 */
#pragma once

#include "core/SideView/Ambience/WorldAmbience.h"

#include "tests/core/SideView/Ambience/AmbienceFixtures.h"
#include "tests/support/HandedRandom.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace dioravel::test {

inline constexpr int W = Ambience::planeWidth;
inline constexpr int H = Ambience::planeHeight;

// Ground solid from the bottom up to (not including) plane height `top`.
inline Image groundBelow(int top)
{
    // Rows count from the top, so a top of 60 fills rows 452 to 511. The top must not exceed H, or
    // fill would start at a negative row.
    auto image = Image::blank(W, H);
    if (top > 0)
        fill(image, 0, H - top, W, top, test::grey);
    return image;
}

inline Ambience spotsWith(std::vector<std::string> particles)
{
    Ambience spots;
    // Replaces the default leaf; an empty list means no particles at all.
    spots.particles = std::move(particles);
    return spots;
}

// Pictures shared by every world of the tests; textures are immutable.
inline const Image& blankPlane()
{
    static const Image plane = Image::blank(W, H);
    return plane;
}

// Red in its first column, blue in its last.
inline const TexturePtr& farPicture()
{
    static const TexturePtr picture = [] {
        auto image = Image::blank(W, H);
        fill(image, 0, 0, 1, H, { 255, 0, 0 });
        fill(image, W - 1, 0, 1, H, { 0, 0, 255 });
        return Texture::make(std::move(image));
    }();
    return picture;
}

// A scene's part of the ambience: its art node, far plane and the readings it gives.
struct World {
    // The source given here is used through draws and must outlive the draws made from it, unless
    // the test hands over another with draws.use.
    World(RandomSource& random, Ambience spots, const Image& ground = blankPlane(), double density = 1, double night = 0,
        bool farPicture = true)
        : draws(random)
        , density(density)
        , night(night)
    {
        far = std::make_shared<SpriteNode>();
        far->setAnchorPoint({ 0, 0 });
        far->setSize({ W, H });
        if (farPicture)
            far->setTexture(test::farPicture());
        art->addChild(far);
        // The callbacks capture this, and this-> picks the members over the constructor's
        // parameters of the same names.
        ambience.emplace(
            *art, far, GroundProfile(ground), std::move(spots), std::nullopt,
            [this] { return this->night; }, draws, [this](std::string_view line) { lines.emplace_back(line); },
            [this] { return this->density; });
    }
    // A copy's callbacks would still read the World it was copied from.
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    HandedRandom draws;
    std::shared_ptr<Node> art = std::make_shared<Node>();
    std::shared_ptr<SpriteNode> far;
    double density;
    double night;
    std::vector<std::string> lines;
    // Declared last, so it is destroyed first, while the members its callbacks use still exist.
    std::optional<WorldAmbience> ambience;
};

template<typename Items>
int shown(const Items& items)
{
    return int(std::count_if(items.begin(), items.end(), [](const auto& item) { return !item.node->isHidden(); }));
}

inline int shownBirds(const WorldAmbience& ambience)
{
    // Birds are nodes themselves, not items holding a node, so shown cannot count them.
    const auto& birds = ambience.farBirds();
    return int(std::count_if(birds.begin(), birds.end(), [](const auto& bird) { return !bird->isHidden(); }));
}

inline int livePuffs(const WorldAmbience& ambience)
{
    int live = 0;
    // Puffs are grouped by chimney; this counts across all groups.
    for (const auto& puffs : ambience.puffs())
        live += int(std::count_if(puffs.begin(), puffs.end(), [](const auto& puff) { return puff.live; }));
    return live;
}

}
