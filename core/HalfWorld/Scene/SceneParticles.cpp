/*
 * Creates and moves cloud shadows, snow flakes and falling leaves. Clouds and leaves are children
 * of the world node, while flakes hang on the camera and so use view coordinates around its
 * centre. addClouds() and addSnow() fill the lists that stepClouds() and stepFalling() then move
 * by the frame's time step. Leaves work differently: stepFalling() only times their birth, and one
 * action on the world moves them, sharing the leaf list and the near rectangle with this object.
 */
#include "core/HalfWorld/Scene/SceneParticles.h"

#include "core/HalfWorld/Scene/CloudShadow.h"
#include "core/HalfWorld/Scene/LifeClock.h"
#include "core/HalfWorld/Scene/SceneNodes.h"
#include "core/Primitives/RoundHalfAway.h"
#include "platform/runloop/RandomSource.h"

#include <array>
#include <cmath>

namespace dioravel {

namespace {

constexpr double cloudZ = 20000;
constexpr int cloudCount = 5;
constexpr double cloudSpacing = 170;
constexpr double cloudRowStep = 197;

constexpr double flakeZ = 25000;
constexpr int flakeCount = 90;
constexpr double flakeMargin = 2;

// Below cloudZ, so cloud shadows pass over the leaves.
constexpr double leafZ = 15000;
constexpr double leafLife = 4;
constexpr double leafFadeFrom = 3;
// The built-in village's petals and leaves: two shades for blossom crowns, two for green ones.
constexpr std::array<Color, 2> villagePetals { { { 0.97, 0.72, 0.83, 1 }, { 0.99, 0.85, 0.9, 1 } } };
constexpr std::array<Color, 2> villageLeaves { { { 0.6, 0.72, 0.27, 1 }, { 0.82, 0.78, 0.36, 1 } } };
constexpr Size villageLeafSize { 3, 2 };
constexpr Size leafSize { 2, 1 };

using SceneNodes::tagLayer;

}

SceneParticles::SceneParticles(Node& world, const WorldSpec& spec, Size worldSize, double mapScale,
    const std::vector<TreeCrown>& crowns, RandomSource& random)
    : m_world(world)
    , m_spec(spec)
    , m_worldSize(worldSize)
    , m_mapScale(mapScale)
    , m_crowns(crowns)
    , m_random(random)
{
}

void SceneParticles::addClouds()
{
    TexturePtr shape = SceneNodes::texture(CloudShadow::canvas(m_spec.palette.cloudInk));
    const double s = m_mapScale;
    const double height = m_worldSize.height;
    for (int g = 0; g < cloudCount; ++g) {
        auto cloud = std::make_shared<SpriteNode>(shape);
        cloud->setScale((g % 2 == 0 ? 2.0 : 1.5) * s);
        cloud->setZPosition(cloudZ);
        // The rows wrap at the map's height, which scatters the clouds: with height 400 they start
        // at 0, 197, 394, 191 and 388.
        cloud->setPosition({ g * cloudSpacing * s, std::fmod(g * cloudRowStep, height) });
        m_world.addChild(tagLayer(cloud, "effects"));
        clouds.push_back(cloud);
    }
}

void SceneParticles::stepClouds(double dt)
{
    const double k = m_mapScale;
    const double width = m_worldSize.width;
    const double height = m_worldSize.height;
    for (std::size_t i = 0; i < clouds.size(); ++i) {
        SpriteNode& cloud = *clouds[i];
        Point p = cloud.position();
        // Each cloud has its own pace, from 6 to 10 pixels a second at scale 1, so the group does
        // not move as one block.
        p.x += (double(i) + 6) * dt * k;
        p.y -= 2 * dt * k;
        // Wraps a full scaled cloud width past the edge and returns as far outside the other one,
        // so the jump stays off the map.
        if (p.x - CloudShadow::width * cloud.xScale() > width)
            p.x = -CloudShadow::width * cloud.xScale();
        if (p.y < -CloudShadow::height * cloud.yScale())
            p.y = CloudShadow::height * cloud.yScale() + height;
        cloud.setPosition(p);
    }
}

void SceneParticles::addSnow(CameraNode& camera, Size view)
{
    const double w = view.width;
    const double h = view.height;
    for (int i = 0; i < flakeCount; ++i) {
        const bool big = i % 4 == 0;
        auto node = std::make_shared<SpriteNode>(Color::white(), big ? Size { 2, 2 } : Size { 1, 1 });
        node->setAlpha(big ? 0.95 : 0.75);
        node->setZPosition(flakeZ);
        // One draw per statement keeps the order fixed, so the same random sequence gives the same
        // snow.
        double x = m_random.uniform(-w / 2, w / 2);
        double y = m_random.uniform(-h / 2, h / 2);
        node->setPosition({ x, y });
        double speed = big ? m_random.uniform(18, 26) : m_random.uniform(8, 14);
        double sway = m_random.uniform(3, 8);
        double phase = m_random.uniform(0, 6);
        flakes.push_back({ node, speed, sway, phase });
        camera.addChild(tagLayer(node, "effects"));
    }
}

void SceneParticles::stepFalling(double time, double dt, Size view)
{
    if (m_spec.snow)
        stepFlakes(time, dt, view);
    else
        stepLeaves(dt);
}

void SceneParticles::stepFlakes(double time, double dt, Size view)
{
    const double hw = view.width / 2 + flakeMargin;
    const double hh = view.height / 2 + flakeMargin;
    for (const Flake& flake : flakes) {
        Point p = flake.node->position();
        double sway = std::sin(0.8 * time + flake.phase) * flake.sway;
        double fallen = p.y - dt * flake.speed;
        if (fallen >= -hh) {
            p.x += (0.4 * sway + 3) * dt;
            p.y = fallen;
        } else {
            // A new column each time, so a flake does not repeat its path.
            p.x = m_random.uniform(-hw, hw);
            p.y = hh;
        }
        // The steady drift of 3 outweighs nearly all of the sway, at most 0.4 * 8 = 3.2, so flakes
        // head right and only that edge wraps.
        if (p.x > hw)
            p.x = -hw;
        flake.node->setPosition(p);
    }
    // Their opacity follows the weather (updateWeather).
}

void SceneParticles::stepLeaves(double dt)
{
    const bool village = m_spec.layout == WorldSpec::Layout::village;
    if (m_spec.trees != WorldSpec::Trees::leafy && !village)
        return;
    // The timer starts at 0, so the first step drops a leaf at once. A long step still drops just
    // one, since the timer is then drawn anew and missed leaves are not made up.
    leafTimer -= dt;
    if (leafTimer > 0)
        return;
    spawnLeaf();
    leafTimer = village ? m_random.uniform(0.3, 0.9) : m_random.uniform(0.6, 1.6);
}

void SceneParticles::spawnLeaf()
{
    if (m_crowns.empty())
        return;
    const auto [crown, blossom] = m_crowns[m_random.index(m_crowns.size())];
    Color colour;
    Size leaf = leafSize;
    if (m_spec.layout == WorldSpec::Layout::village) {
        const auto& shades = blossom ? villagePetals : villageLeaves;
        colour = shades[m_random.index(shades.size())];
        leaf = villageLeafSize;
    } else {
        const auto& shades = m_spec.palette.fallingLeaf;
        colour = SceneNodes::opaque(shades[std::ptrdiff_t(m_random.index(shades.size()))]);
    }
    const double s = m_mapScale;
    const double dx = m_random.uniform(-20, 20);
    const double dy = m_random.uniform(-10, 14);
    const Point start { crown.x + s * dx, crown.y + s * dy };
    const double height = m_worldSize.height;

    auto sprite = std::make_shared<SpriteNode>(colour, leaf);
    sprite->setPosition({ start.x, height - start.y });
    sprite->setZPosition(leafZ);
    // The falling leaves move on by one action on the world, started with the first.
    if (!m_leaves) {
        m_leaves = std::make_shared<std::vector<Leaf>>();
        // The action holds shared pointers and no pointer to this object, so it does not depend on
        // its lifetime; showNear() reaches it through the shared rectangle.
        m_world.run(Action::everyFrame([leaves = m_leaves, near = m_near, watch = EmitterWatch {}](Node& world, double dt) mutable { stepParticles(*leaves, watch, world, dt, *near); }));
    }
    m_leaves->push_back({ sprite, start, s, height, LifeClock { leafLife } });
    m_world.addChild(tagLayer(sprite, "effects"));
}

bool SceneParticles::Leaf::step(double dt, const Rect& near)
{
    bool done = clock.advance(dt);
    // Falls 9 s a second while drifting 10 s a second to the right with a sway of 5 s; fades out
    // over its last second.
    const double t = clock.elapsed();
    // The place follows from the elapsed time alone, so skipped moves lose nothing. At scale 2,
    // after 1 s, a leaf is about 21.4 to the right and 18 down, before rounding.
    const Point at { roundHalfAway(start.x + (5 * std::sin(3 * t) + 10 * t) * scale), height - roundHalfAway(start.y + 9 * t * scale) };
    auto inside = [&](Point p) { return p.x >= near.minX() && p.x <= near.maxX() && p.y >= near.minY() && p.y <= near.maxY(); };
    // The node's old place counts too: a leaf leaving the area must be moved once more, or it
    // would stay frozen inside.
    if (!inside(at) && !inside(node->position()))
        return done;
    node->setPosition(at);
    // The fade starts from 1 without a step because leafLife is one second past leafFadeFrom; at
    // 3.5 s alpha is 0.5.
    node->setAlpha(t <= leafFadeFrom ? 1 : leafLife - t);
    return done;
}

}
