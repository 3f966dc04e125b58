#include "core/HalfWorld/Scene/HalfWorldScene.h"

#include "core/HalfWorld/Scene/CloudShadow.h"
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

constexpr double leafZ = 15000;
constexpr double leafLife = 4;
constexpr double leafFadeFrom = 3;
// The built-in village's petals and leaves: two shades for blossom crowns, two for green ones.
constexpr std::array<Color, 2> villagePetals { { { 0.97, 0.72, 0.83, 1 }, { 0.99, 0.85, 0.9, 1 } } };
constexpr std::array<Color, 2> villageLeaves { { { 0.6, 0.72, 0.27, 1 }, { 0.82, 0.78, 0.36, 1 } } };
constexpr Size villageLeafSize { 3, 2 };
constexpr Size leafSize { 2, 1 };

}

void HalfWorldScene::addClouds()
{
    TexturePtr shape = texture(CloudShadow::canvas(theme.spec.palette.cloudInk));
    const double s = mapScale();
    const double height = sceneHeight();
    for (int g = 0; g < cloudCount; ++g) {
        auto cloud = std::make_shared<SpriteNode>(shape);
        cloud->setScale((g % 2 == 0 ? 2.0 : 1.5) * s);
        cloud->zPosition = cloudZ;
        cloud->position = { g * cloudSpacing * s, std::fmod(g * cloudRowStep, height) };
        addChild(tagLayer(cloud, "effects"));
        clouds.push_back(cloud);
    }
}

void HalfWorldScene::stepClouds(double dt)
{
    const double k = mapScale();
    const double width = sceneWidth();
    const double height = sceneHeight();
    for (std::size_t i = 0; i < clouds.size(); ++i) {
        SpriteNode& cloud = *clouds[i];
        cloud.position.x += (double(i) + 6) * dt * k;
        cloud.position.y -= 2 * dt * k;
        if (cloud.position.x - CloudShadow::width * cloud.xScale > width)
            cloud.position.x = -CloudShadow::width * cloud.xScale;
        if (cloud.position.y < -CloudShadow::height * cloud.yScale)
            cloud.position.y = CloudShadow::height * cloud.yScale + height;
    }
}

void HalfWorldScene::addSnow()
{
    const double w = size.width;
    const double h = size.height;
    for (int i = 0; i < flakeCount; ++i) {
        const bool big = i % 4 == 0;
        auto node = std::make_shared<SpriteNode>(Color::white(), big ? Size { 2, 2 } : Size { 1, 1 });
        node->alpha = big ? 0.95 : 0.75;
        node->zPosition = flakeZ;
        double x = random().uniform(-w / 2, w / 2);
        double y = random().uniform(-h / 2, h / 2);
        node->position = { x, y };
        double speed = big ? random().uniform(18, 26) : random().uniform(8, 14);
        double sway = random().uniform(3, 8);
        double phase = random().uniform(0, 6);
        flakes.push_back({ node, speed, sway, phase });
        cam->addChild(tagLayer(node, "effects"));
    }
}

void HalfWorldScene::stepFlakes(double time, double dt)
{
    const double hw = size.width / 2 + flakeMargin;
    const double hh = size.height / 2 + flakeMargin;
    for (const Flake& flake : flakes) {
        Point& p = flake.node->position;
        double sway = std::sin(0.8 * time + flake.phase) * flake.sway;
        double fallen = p.y - dt * flake.speed;
        if (fallen >= -hh) {
            p.x += (0.4 * sway + 3) * dt;
            p.y = fallen;
        } else {
            p.x = random().uniform(-hw, hw);
            p.y = hh;
        }
        if (p.x > hw)
            p.x = -hw;
    }
    // Without a weather layer the flakes keep the alpha they were made with.
}

void HalfWorldScene::stepLeaves(double dt)
{
    const bool village = theme.spec.layout == WorldSpec::Layout::village;
    if (theme.spec.trees != WorldSpec::Trees::leafy && !village)
        return;
    leafTimer -= dt;
    if (leafTimer > 0)
        return;
    spawnLeaf();
    leafTimer = village ? random().uniform(0.3, 0.9) : random().uniform(0.6, 1.6);
}

void HalfWorldScene::spawnLeaf()
{
    if (treeCrowns.empty())
        return;
    const auto [crown, blossom] = treeCrowns[random().index(treeCrowns.size())];
    Color colour;
    Size leaf = leafSize;
    if (theme.spec.layout == WorldSpec::Layout::village) {
        const auto& shades = blossom ? villagePetals : villageLeaves;
        colour = shades[random().index(shades.size())];
        leaf = villageLeafSize;
    } else {
        const auto& shades = theme.spec.palette.fallingLeaf;
        colour = opaque(shades[std::ptrdiff_t(random().index(shades.size()))]);
    }
    const double s = mapScale();
    const double dx = random().uniform(-20, 20);
    const double dy = random().uniform(-10, 14);
    const Point start { crown.x + s * dx, crown.y + s * dy };
    const double height = sceneHeight();

    auto sprite = std::make_shared<SpriteNode>(colour, leaf);
    sprite->position = { start.x, height - start.y };
    sprite->zPosition = leafZ;
    // Falls 9 s a second while drifting 10 s a second to the right with a sway of 5 s; fades out
    // over its last second.
    Action fall = Action::customAction(leafLife, [start, s, height](Node& node, double t) {
        node.position = { std::round(start.x + (5 * std::sin(3 * t) + 10 * t) * s), height - std::round(start.y + 9 * t * s) };
        node.alpha = t <= leafFadeFrom ? 1 : leafLife - t;
    });
    sprite->run(Action::sequence({ fall, Action::removeFromParent() }));
    addChild(tagLayer(sprite, "effects"));
}

}
