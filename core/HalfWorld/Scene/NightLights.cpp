#include "core/HalfWorld/Scene/NightLights.h"

#include "core/HalfWorld/Scene/SceneNodes.h"
#include "platform/stage/Action.h"
#include "platform/stage/SpriteNode.h"

#include <algorithm>
#include <cmath>

namespace dioravel {

namespace {

// Below this darkness the lights are off: the tint is all but white then.
constexpr double darkEnough = 0.01;
// Alpha steps smaller than one byte's worth are not shown.
constexpr double alphaStep = 1.0 / 255;

// Only lamp flames and lit panes: a bright, strongly warm pixel (sunlit wood, leaves and straw stay
// dark at night). Two or more of them in an 8 x 8 cell make a light at their centroid.
std::vector<PropArt::Point> litPanes(const Canvas& canvas)
{
    constexpr int cellSize = 8;
    struct Sum {
        int x = 0, y = 0, n = 0;
    };
    const int cols = (canvas.width() + cellSize - 1) / cellSize;
    const int rows = (canvas.height() + cellSize - 1) / cellSize;
    std::vector<Sum> cells(std::size_t(cols) * std::size_t(rows));
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            RGBA p = canvas.get(x, y);
            if (p.a > 200 && p.r >= 240 && p.g >= 170 && p.r - p.b > 70 && p.g - p.b > 30) {
                Sum& sum = cells[std::size_t(y / cellSize) * std::size_t(cols) + std::size_t(x / cellSize)];
                sum.x += x;
                sum.y += y;
                ++sum.n;
            }
        }
    }
    std::vector<PropArt::Point> points;
    for (const Sum& sum : cells) {
        if (sum.n >= 2)
            points.push_back({ sum.x / sum.n, sum.y / sum.n });
    }
    return points;
}

void showOn(Node& layer, double night)
{
    double alpha = night < darkEnough ? 0 : std::min(night, 1.0);
    bool hidden = alpha == 0;
    if (hidden != layer.isHidden)
        layer.isHidden = hidden;
    if (std::abs(alpha - layer.alpha) >= alphaStep || (hidden && layer.alpha != 0))
        layer.alpha = alpha;
}

}

NightLights::NightLights(Node& scene, Lighting::Colour lampColour, NightSource night)
    : m_layer(std::make_shared<Node>())
    , m_lampColour(lampColour)
{
    m_layer->zPosition = z;
    m_layer->isHidden = true;
    m_layer->alpha = 0;
    m_layer->userData[std::string(Node::layerKey)] = std::string("effects");
    scene.addChild(m_layer);
    std::weak_ptr<Node> weak = m_layer;
    // The action holds the layer weakly and nothing of this object, which may go first.
    auto follow = Action::run([weak, night = std::move(night)] {
        if (auto layer = weak.lock())
            showOn(*layer, night ? night() : 0);
    });
    m_layer->run(Action::repeatForever(Action::sequence({ follow, Action::wait(followSeconds) })));
}

void NightLights::addProp(const PropArt& art, double x, double y, double worldHeight, bool scanPanes)
{
    if (!art.canvas)
        return;
    const double left = x - art.footX;
    const double top = y - art.footY;
    auto place = [&](PropArt::Point p) { return Point { std::round(p.x + left), worldHeight - std::round(p.y + top) }; };
    for (PropArt::Point p : art.glow.empty() && scanPanes ? litPanes(*art.canvas) : art.glow) {
        if (!m_lamp)
            m_lamp = SceneNodes::texture(Lighting::glowTexture(12, m_lampColour, 1, 2.2));
        add(m_lamp, place(p), lampAlpha);
    }
    // A pane lights its whole window, not one bright point.
    for (PropArt::Point p : art.nightGlow) {
        if (!m_pane)
            m_pane = SceneNodes::texture(Lighting::glowTexture(18, m_lampColour, 1, 0.9));
        add(m_pane, place(p), paneAlpha);
    }
}

void NightLights::addLava(Point at)
{
    if (!m_lava)
        m_lava = SceneNodes::texture(Lighting::glowTexture(40, { 1.0f, 0.45f, 0.15f }, 0.6, 1.2));
    add(m_lava, at, lavaAlpha);
}

void NightLights::add(const TexturePtr& texture, Point at, double alpha)
{
    auto sprite = std::make_shared<SpriteNode>(texture);
    sprite->blendMode = BlendMode::add;
    sprite->alpha = alpha;
    sprite->position = at;
    m_layer->addChild(sprite);
}

void NightLights::show(double night)
{
    showOn(*m_layer, night);
}

}
