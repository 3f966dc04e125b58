/*
 * Hangs a single node over the scene and puts an additive sprite under it for each lamp, pane and
 * lava glow. The sprites keep a fixed alpha of their own; the night acts on the node alone, whose
 * alpha and visibility an endless action sets from the night source. Textures are made at the
 * first glow that needs them and then shared.
 */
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

// The alpha is compared with the one last set, not with the previous night, so a slow dusk still
// adds up: from 0.5, rising by 0.001 a tick, three ticks change nothing and the fourth sets 0.504.
void showOn(Node& layer, double night)
{
    // A night of 0.005 gives 0 and hides the layer; one of 1.3 is held at 1.
    double alpha = night < darkEnough ? 0 : std::min(night, 1.0);
    bool hidden = alpha == 0;
    if (hidden != layer.isHidden())
        layer.setHidden(hidden);
    if (std::abs(alpha - layer.alpha()) >= alphaStep || (hidden && layer.alpha() != 0))
        layer.setAlpha(alpha);
}

}

NightLights::NightLights(Node& scene, Lighting::Colour lampColour, NightSource night)
    : m_layer(std::make_shared<Node>())
    , m_lampColour(lampColour)
{
    m_layer->setZPosition(z);
    m_layer->setHidden(true);
    m_layer->setAlpha(0);
    m_layer->userData[std::string(Node::layerKey)] = std::string("effects");
    scene.addChild(m_layer);
    // The layer owns the action, so a strong pointer inside it would be a cycle that keeps the
    // layer alive.
    std::weak_ptr<Node> weak = m_layer;
    // The action holds the layer weakly and nothing of this object, which may go first.
    auto follow = Action::run([weak, night = std::move(night)] {
        // An empty source counts as day.
        if (auto layer = weak.lock())
            showOn(*layer, night ? night() : 0);
    });
    // Following comes before the wait, so the layer takes the night's value at the action's first
    // step, not half a second later.
    m_layer->run(Action::repeatForever(Action::sequence({ follow, Action::wait(followSeconds) })));
}

void NightLights::addProp(const PropArt& art, double x, double y, double worldHeight, bool scanPanes)
{
    if (!art.canvas)
        return;
    const double left = x - art.footX;
    const double top = y - art.footY;
    // From picture pixels, y down, to scene points, y up: with the foot at (100, 50), footX 8,
    // footY 20 and a height of 320, pixel (3, 4) lands at (95, 286).
    auto place = [&](PropArt::Point p) { return Point { std::round(p.x + left), worldHeight - std::round(p.y + top) }; };
    for (PropArt::Point p : scanPanes ? Lighting::lightPoints(art) : art.glow) {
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
    sprite->setBlendMode(BlendMode::add);
    sprite->setAlpha(alpha);
    sprite->setPosition(at);
    m_layer->addChild(sprite);
}

// Lasts until the following action's next tick, which sets the layer from the night source again.
void NightLights::show(double night)
{
    showOn(*m_layer, night);
}

}
