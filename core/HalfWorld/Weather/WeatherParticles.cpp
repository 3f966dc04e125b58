/*
 * Makes the weather's particles once and then moves, hides and reuses them, so that no frame
 * creates a node. The hearts, rain, sleet and glints turn a share of the current look into a
 * number of members, and those past that number stay hidden. Members that leave the view come back
 * at another edge. Splashes are different: falling rain claims free ones, and each then runs out
 * its short life by itself.
 */
#include "core/HalfWorld/Weather/WeatherLayer.h"

#include "platform/runloop/RandomSource.h"

#include <algorithm>
#include <cmath>

// The particle pools of the weather layer: how they are made and how they move every frame.
namespace dioravel {

namespace {

// Fog lies over the multiply and add grades but under the veil, and glints lie over the veil.
// Splashes are just behind the drops, with hearts in front of both.
constexpr double heartZ = 25100, fogZ = 22500, dropZ = 25000, splashZ = 24900, sleetZ = 25000, glintZ = 22700;
static_assert(std::max(fogZ, glintZ) < WeatherLayer::gradeTopZ
    && WeatherLayer::gradeTopZ < std::min({ heartZ, dropZ, splashZ, sleetZ }));
// A splash is free once older than this.
constexpr double splashLife = 0.16;

std::shared_ptr<SpriteNode> member(TexturePtr texture, double z)
{
    auto sprite = std::make_shared<SpriteNode>(std::move(texture));
    sprite->setZPosition(z);
    sprite->setHidden(true);
    return sprite;
}

// Only the shown position is rounded. The particle keeps its exact one, since a heart rising about
// 0.18 points a frame at 60 frames a second would otherwise never move.
Point rounded(double x, double y) { return { std::round(x), std::round(y) }; }

}

// A share of 0.25 of 180 drops gives 45; a negative share gives none. A share above 1 gives more
// than the pool holds, so callers compare an index with it and loop over the pool itself.
std::size_t WeatherLayer::shown(double share, std::size_t size) { return std::size_t(std::max(0.0, std::round(share * double(size)))); }

// A hidden group keeps the renderer from walking its members and the frame from stepping them;
// its members are hidden with it, so that a member's own flag always says whether it shows.
template<class Pool>
bool WeatherLayer::showPool(Node& group, Pool& pool, bool shows)
{
    // Members are hidden only in the frame where the group goes from shown to hidden; later frames
    // skip the walk.
    if (!shows && !group.isHidden()) {
        for (auto& one : pool)
            one.node->setHidden(true);
    }
    group.setHidden(!shows);
    return shows;
}

void WeatherLayer::buildPools()
{
    const double w = m_size.width;
    const double h = m_size.height;
    auto spread = [this](double half) { return draw(-1, 1) * half; };

    for (std::size_t k = 0; k < heartCount; ++k) {
        auto node = member(m_textures.hearts[k % m_textures.hearts.size()], heartZ);
        // Hearts are drawn at double size in views taller than 300 points.
        node->setScale(h > 300 ? 2 : 1);
        double x = spread(w / 2);
        double y = spread(h / 2);
        // Braces evaluate from left to right, so speed is drawn before phase and a seeded source
        // gives the same hearts each time. A phase up to 6.3 covers about a full turn of the sway.
        m_pools.hearts.push_back({ node, x, y, draw(0.6, 1.3), draw(0, 6.3) });
    }
    for (std::size_t k = 0; k < fogCount; ++k) {
        auto node = member(m_textures.fog, fogZ);
        double y = spread(h / 2);
        // Banks start a third of the view apart from the centre rightward; one that starts past
        // the wrap point is brought round to the left by its first step.
        m_pools.fogBanks.push_back({ node, double(k) * w / 3, y, draw(0.8, 1.2), 0 });
    }
    for (std::size_t k = 0; k < dropCount; ++k) {
        auto node = member(m_textures.rain[0], dropZ);
        double x = spread(w / 2);
        double y = spread(h / 2);
        // Every third drop falls faster than the rest, which gives the rain some depth.
        double speed = k % 3 == 0 ? 1.15 : draw(0.85, 1.0);
        m_pools.drops.push_back({ node, x, y, speed, 0 });
    }
    for (std::size_t k = 0; k < splashCount; ++k)
        m_pools.splashes.push_back({ member(m_textures.splash, splashZ), 0, 0, 0, 99 });
    for (std::size_t k = 0; k < sleetCount; ++k) {
        // One flake in four is big, more opaque and faster than 1; `stepSleet` relies on that
        // speed to tell which flakes to stretch.
        bool big = k % 4 == 0;
        auto node = std::make_shared<SpriteNode>(Color { 0.97, 0.98, 1, big ? 0.95 : 0.7 }, big ? Size { 2, 2 } : Size { 1, 1 });
        node->setZPosition(sleetZ);
        node->setHidden(true);
        double x = spread(w / 2);
        double y = spread(h / 2);
        double speed = big ? draw(1.2, 1.5) : draw(0.7, 1.0);
        m_pools.sleet.push_back({ node, x, y, speed, draw(0, 6) });
    }
    for (std::size_t k = 0; k < glintCount; ++k)
        m_pools.glints.push_back({ member(m_textures.glints[1], glintZ), 0, 0, 1, draw(0, 3) });

    // The groups become direct children of the layer's node, so their hidden flags help decide
    // whether `update` hides the whole layer. Pools must be filled before this runs.
    auto add = [this](std::shared_ptr<Node>& group, const auto& pool) {
        group = std::make_shared<Node>();
        group->setHidden(true);
        for (const auto& one : pool)
            group->addChild(one.node);
        m_node->addChild(group);
    };
    add(m_pools.heartGroup, m_pools.hearts);
    add(m_pools.fogGroup, m_pools.fogBanks);
    add(m_pools.dropGroup, m_pools.drops);
    add(m_pools.splashGroup, m_pools.splashes);
    add(m_pools.sleetGroup, m_pools.sleet);
    add(m_pools.glintGroup, m_pools.glints);
}

void WeatherLayer::stepHearts(double dt)
{
    const double hx = halfWidth();
    const double hy = halfHeight();
    const std::size_t n = shown(m_look.hearts, m_pools.hearts.size());
    if (!showPool(*m_pools.heartGroup, m_pools.hearts, n > 0))
        return;
    for (std::size_t k = 0; k < m_pools.hearts.size(); ++k) {
        Particle& heart = m_pools.hearts[k];
        heart.node->setHidden(k >= n);
        if (k >= n)
            continue;
        // The sway changes the sideways speed, up to 7 points a second either way, so hearts
        // wander without drifting off for good.
        heart.x += 7 * std::sin(heart.phase + 1.1 * m_time) * dt;
        heart.y += 11 * heart.speed * dt;
        if (heart.y > hy) {
            heart.x = draw(-hx, hx);
            // Coming back up to 20 points below the edge keeps hearts that left together from
            // returning in a row.
            heart.y = -hy - draw(0, 20);
        }
        // Height in the view, 0 at the bottom and 1 at the top. Hearts fade in over the lowest
        // tenth and out over the top fifth: 0.05 and 0.9 both give an alpha of 0.5.
        double f = (hy + heart.y) / (2 * hy);
        heart.node->setAlpha(f < 0.1 ? 10 * f : f > 0.8 ? std::max(0.0, 5 * (1 - f))
                                                        : 1);
        heart.node->setPosition(rounded(heart.x, heart.y));
    }
}

void WeatherLayer::stepFog(double dt, Point camera)
{
    // The banks go round a loop 380 points wider than the view, which moves the jump from one end
    // to the other out past the edges.
    const double span = m_size.width + 380;
    const double hy = halfHeight();
    const bool hidden = m_look.fog < 0.01 || m_services.skyOwnsFog;
    if (!showPool(*m_pools.fogGroup, m_pools.fogBanks, !hidden))
        return;
    for (Particle& bank : m_pools.fogBanks) {
        bank.node->setHidden(hidden);
        if (hidden)
            continue;
        // Fog creeps on at 4 points a second without wind; a wind of 50 makes it 34, times the
        // bank's own factor.
        bank.x += (0.6 * m_look.wind + 4) * bank.speed * dt;
        if (bank.x > span / 2) {
            bank.x -= span;
            bank.y = draw(-1, 1) * hy;
        }
        // Banks move by a fifth of the camera's way, so they seem to lie at another distance than
        // the ground.
        bank.node->setPosition(rounded(bank.x - 0.2 * camera.x, bank.y));
        bank.node->setAlpha(0.8 * m_look.fog);
        if (bank.node->position().x < -span / 2)
            bank.x += span;
    }
}

void WeatherLayer::stepRain(double dt)
{
    const double hx = halfWidth();
    const double hy = halfHeight();
    const double slant = m_look.rainSlant;
    const TexturePtr& texture = m_textures.rain[slant > 0.4 ? 1 : 0];
    // A drop moves right by 2 * hy * slant while it falls through the view. Starting that much
    // further left lets rain reach the lower left corner: with hy = 153 and a slant of 0.5 that is
    // 153 points.
    const double left = -hx - 2 * hy * slant;
    const std::size_t n = shown(m_look.rain, m_pools.drops.size());
    if (!showPool(*m_pools.dropGroup, m_pools.drops, n > 0))
        return;
    // The size is set with the texture, since the two streaks need not be equally large.
    auto retexture = [&texture](SpriteNode& node) {
        node.setTexture(texture);
        node.setSize(texture->size());
    };
    auto respawn = [&](Particle& drop) {
        drop.x = draw(left, hx);
        drop.y = hy + draw(0, 20);
    };
    for (std::size_t k = 0; k < m_pools.drops.size(); ++k) {
        Particle& drop = m_pools.drops[k];
        SpriteNode& node = *drop.node;
        if (k >= n) {
            node.setHidden(true);
            continue;
        }
        // A drop that joins the rain takes the current streak. One already falling keeps its own
        // until it leaves by an edge, so a change of slant spreads through the rain bit by bit.
        if (node.isHidden()) {
            node.setHidden(false);
            retexture(node);
        }
        double v = m_look.rainSpeed * drop.speed;
        double y = drop.y - v * dt;
        double x = drop.x + v * slant * dt;
        if (y < -hy || x > hx) {
            // A drop blown out at the right edge near the top leaves no splash; with hy = 153 it
            // must be below about 92.
            if (y < 0.6 * hy && draw(0, 1) < 0.35)
                splash(x, y);
            respawn(drop);
            retexture(node);
        } else {
            drop.x = x;
            drop.y = y;
            // Some drops land inside the view, as on ground seen from above. Scaling by dt keeps
            // this near 0.9 landings a second for each drop at any usual frame rate.
            if (draw(0, 1) < 0.9 * dt) {
                splash(x, y);
                respawn(drop);
            }
        }
        node.setPosition(rounded(drop.x, drop.y));
        node.setAlpha(0.85);
    }
}

void WeatherLayer::splash(double x, double y)
{
    // Takes the first free splash and only resets its age and place; `stepSplashes` makes it
    // visible. When all are busy the drop lands without one.
    for (Particle& splash : m_pools.splashes) {
        if (splash.phase > splashLife) {
            splash.phase = 0;
            splash.node->setPosition(rounded(x, y));
            return;
        }
    }
}

// Runs whether or not it rains, so splashes still on screen finish after the last drop.
void WeatherLayer::stepSplashes(double dt)
{
    bool any = false;
    for (Particle& splash : m_pools.splashes) {
        // One already over was hidden by the step that ended it (or made hidden) and stays so
        // until a drop takes it again: its node is not read.
        const bool over = splash.phase > splashLife;
        splash.phase += dt;
        if (over)
            continue;
        splash.node->setHidden(splash.phase > splashLife);
        // Bright for the first 0.08 seconds, then fainter until it ends.
        if (!splash.node->isHidden())
            splash.node->setAlpha(splash.phase < splashLife / 2 ? 0.9 : 0.5);
        any = any || !splash.node->isHidden();
    }
    m_pools.splashGroup->setHidden(!any);
}

void WeatherLayer::stepSleet(double dt)
{
    const double hx = halfWidth();
    const double hy = halfHeight();
    const double wind = m_look.wind;
    const std::size_t n = shown(m_look.snow, m_pools.sleet.size());
    if (!showPool(*m_pools.sleetGroup, m_pools.sleet, n > 0))
        return;
    for (std::size_t k = 0; k < m_pools.sleet.size(); ++k) {
        Particle& flake = m_pools.sleet[k];
        SpriteNode& node = *flake.node;
        node.setHidden(k >= n);
        if (k >= n)
            continue;
        double y = flake.y - m_look.snowSpeed * flake.speed * dt;
        double sway = 4 * std::sin(flake.phase + 1.3 * m_time);
        if (y < -hy) {
            // A flake that reaches the bottom starts again at the top in a new column.
            flake.x = draw(-hx, hx);
            flake.y = hy;
        } else {
            flake.y = y;
            flake.x += (wind * flake.speed + sway) * dt;
            if (flake.x > hx) {
                flake.x = -hx;
                // Flakes blown out at the right come in at the left at a new height, so a strong
                // wind does not repeat the same rows.
                flake.y = draw(-hy, hy);
            }
        }
        if (flake.x < -hx)
            flake.x = hx;
        node.setPosition(rounded(flake.x, flake.y));
        // Only big flakes are faster than 1. In a strong wind their 2 by 2 square becomes 3 by 1,
        // a short streak along the wind.
        bool stretched = flake.speed > 1 && wind > 50;
        node.setXScale(stretched ? 1.5 : 1);
        node.setYScale(stretched ? 0.5 : 1);
    }
}

void WeatherLayer::stepGlints(double dt, Point camera)
{
    const double hx = halfWidth();
    const double hy = halfHeight();
    const std::size_t n = shown(m_look.sparkle * sunlight, m_pools.glints.size());
    if (!showPool(*m_pools.glintGroup, m_pools.glints, n > 0))
        return;
    for (std::size_t k = 0; k < m_pools.glints.size(); ++k) {
        Glint& glint = m_pools.glints[k];
        SpriteNode& node = *glint.node;
        // Glints past the shown number age too, and whether one shows is decided only when it is
        // reborn. A change in number thus comes in gradually, without cutting off a glint halfway.
        glint.age += dt;
        if (glint.age >= glint.life) {
            glint.life = draw(0.6, 1.4);
            // The place is kept in world points, so a glint stays on its spot while the camera
            // moves.
            glint.wx = draw(-hx, hx) + camera.x;
            glint.wy = draw(-hy, hy) + camera.y;
            node.setTexture(m_textures.glints[draw(0, 1) < 0.4 ? 0 : 1]);
            node.setSize(node.texture()->size());
            node.setHidden(k >= n);
            glint.age = 0;
        }
        if (node.isHidden())
            continue;
        double p = glint.age / glint.life;
        // Dark, half bright, full, half bright, dark: with a life of 1 second it is seen from 0.2
        // to 0.85 and is full between 0.4 and 0.65. It is therefore dark whenever it changes
        // place.
        node.setAlpha(p < 0.2 || p > 0.85 ? 0 : p < 0.4 || p > 0.65 ? 0.55
                                                                    : 1);
        node.setPosition(rounded(glint.wx - camera.x, glint.wy - camera.y));
    }
}

}
