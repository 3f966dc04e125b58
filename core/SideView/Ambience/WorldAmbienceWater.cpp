/*
 * Lays a glinting sprite over each water rectangle and steps all of them together. buildWater()
 * draws every frame at the rectangle's size beforehand, so updateWater() only swaps textures and
 * sets the alpha when the shared timer runs out.
 */
#include "core/SideView/Ambience/WorldAmbience.h"

#include "core/SideView/Ambience/GlintFrames.h"

#include <algorithm>
#include <cmath>

namespace dioravel {

namespace {

constexpr double shimmerZ = 2.1;
constexpr double shimmerPeriod = 0.45;

}

void WorldAmbience::buildWater(Node& art)
{
    for (const auto& rect : m_ambience.water) {
        // The rectangles lie on the planes, so the glint pictures stay small.
        int width = std::max(clampToInt(rect.width, 0, Ambience::planeWidth), 4);
        // Empty or negative sizes still give a picture of at least 4 by 2 pixels.
        int height = std::max(clampToInt(rect.height, 0, Ambience::planeHeight), 2);
        Shimmer shimmer;
        for (int k = 0; k < GlintFrames::frameCount; ++k)
            shimmer.frames.push_back(Texture::make(GlintFrames::frame(k, width, height)));
        shimmer.node = makeSprite(art, { shimmer.frames, { double(width), double(height) } }, shimmerZ);
        shimmer.node->setPosition({ rect.x, rect.y });
        shimmer.node->setAlpha(0.5);
        shimmer.baseX = rect.x;
        m_shimmers.push_back(std::move(shimmer));
    }
}

void WorldAmbience::updateWater(double dt)
{
    if (m_shimmers.empty())
        return;
    m_shimmerTimer -= dt;
    if (m_shimmerTimer > 0)
        return;
    // Set to the full period rather than added to, so a long frame moves the glint on by one
    // picture only.
    m_shimmerTimer = shimmerPeriod;
    // Brighter with density, half as bright at full night: at density 1 it falls from 0.6 to 0.3.
    double alpha = (0.2 + 0.4 * m_density) * (1 - 0.5 * m_night);
    for (auto& shimmer : m_shimmers) {
        shimmer.frame = (shimmer.frame + 1) % int(shimmer.frames.size());
        shimmer.node->setTexture(shimmer.frames[std::size_t(shimmer.frame)]);
        shimmer.node->setAlpha(alpha);
    }
}

}
