/*
 * Places butterflies, fireflies and dragonflies on the map and moves them frame by frame. The add
 * methods pick points with the terrain tests and store each insect with a home; the update methods
 * then swing it around that home with sines of the shared clock m_time, so little has to be stored
 * per insect. m_nightness sets the alpha: the day insects fade out while the fireflies fade in.
 * Without a world the add methods do nothing, and the updates go on but leave the node positions
 * alone.
 */
#include "core/HalfWorld/Ambient/HalfAmbience.h"

#include "platform/runloop/RandomSource.h"

#include <cmath>
#include <numbers>

namespace dioravel {

namespace {

// One fixed depth for all fireflies, where butterflies and dragonflies take theirs from their y.
constexpr double fireflyZ = 21000;
// Flowers are small swaying plants: more sway than grass, less than a tree, lower than this.
constexpr double flowerSwayLow = 0.2;
constexpr double flowerSwayHigh = 0.4;
constexpr double flowerHeight = 48;

// All four edges count as inside.
bool inside(Rect rect, double x, double y)
{
    return x >= rect.minX() && x <= rect.maxX() && y >= rect.minY() && y <= rect.maxY();
}

// max(0, 1 - 1.5 nightness): day insects are gone from two thirds of the night on.
double dayAlpha(double nightness)
{
    return std::max(0.0, 1 - 1.5 * nightness);
}

}

// Picks flowers out of the placed items by sway and height. Four or more are returned as they are;
// fewer are topped up to four with random standable points. The list is empty only when there is
// no flower and 40 random tries found no free ground.
std::vector<Point> HalfAmbience::flowerSpots(Rect rect)
{
    const double k = m_k;
    std::vector<Point> spots;
    for (const PlacedItem& item : m_items) {
        double sway = item.art.sway;
        // Both sway bounds are strict, so an item at exactly 0.2 or 0.4 is no flower.
        if (sway > flowerSwayLow && sway < flowerSwayHigh && item.art.canvas->height() < flowerHeight * k && inside(rect, item.x, item.y))
            spots.push_back({ item.x, item.y - 6 * k });
    }
    if (spots.size() > 3)
        return spots;
    while (spots.size() < 4) {
        // A failed search must end the loop, or a view without free ground would keep it running
        // for good.
        std::optional<Point> found = spot(rect, 12, 40, [&](Point p) { return standable(p, 4 * k); });
        if (!found)
            break;
        spots.push_back(*found);
    }
    return spots;
}

// Deals four palettes out by index: index 6 gets palette 2 under the key "butterfly-2". When
// m_art.fit("butterfly") yields something, every index shares the plain "butterfly" frames.
std::vector<TexturePtr> HalfAmbience::butterflyFrames(int index)
{
    std::vector<TexturePtr> frames = m_art.frames("butterfly", [] { return butterflyCanvases(0); });
    const int palette = index % 4;
    if (!m_art.fit("butterfly") && palette != 0)
        frames = m_art.frames("butterfly-" + std::to_string(palette), [palette] { return butterflyCanvases(palette); });
    return frames;
}

void HalfAmbience::addButterflies()
{
    if (!m_host->world())
        return;
    std::vector<Point> spots = flowerSpots(viewRect());
    if (spots.empty())
        return;
    // A density of 0.6 gives 4 butterflies and 0.3 gives 2; there is at least one.
    const int count = std::max(1, int(std::round(4 * m_density / 0.6)));
    const double scale = sc("butterfly");
    for (int i = 0; i < count; ++i) {
        Flier flier;
        flier.frames = butterflyFrames(i);
        flier.node = std::make_shared<SpriteNode>(flier.frames[0]);
        flier.node->setScale(scale);
        add(flier.node, false, "creatures");
        // Homes are dealt out in turn while targets are random, so the swarm starts spread out and
        // then mixes.
        flier.home = spots[std::size_t(i) % spots.size()];
        flier.target = spots[random().index(spots.size())];
        // The phase shifts both path and wing beat, so neighbours do not fly in step.
        flier.phase = i * 1.7;
        flier.wait = uniform(4, 12);
        m_butterflies.push_back(std::move(flier));
    }
}

// Two motions are added up: the home glides towards the target flower, and the sines draw loops
// around the home.
void HalfAmbience::updateButterflies(double dt, Rect view)
{
    const double k = m_k;
    const bool shown = m_host->world() != nullptr;
    for (Flier& flier : m_butterflies) {
        flier.wait -= dt;
        if (flier.wait <= 0) {
            flier.wait = uniform(6, 14);
            // Flowers are looked up again for the current view, so butterflies follow it when it
            // moves. With none found the target becomes the home and the insect circles where it
            // is.
            std::vector<Point> spots = flowerSpots(view);
            flier.target = spots.empty() ? flier.home : spots[random().index(spots.size())];
        }
        double d = std::hypot(flier.target.x - flier.home.x, flier.target.y - flier.home.y);
        // Skipping short distances keeps the division below away from zero. The step is capped at
        // d, so with 3 left to go and a step of 5 the home lands on the target instead of passing
        // it.
        if (d > 1) {
            double step = std::min(12 * k * dt, d);
            flier.home = { flier.home.x + (flier.target.x - flier.home.x) / d * step, flier.home.y + (flier.target.y - flier.home.y) / d * step };
        }
        const double w = flier.phase + m_time;
        // A slow wide sine plus a quick small one looks irregular yet stays bounded: at most 21 k
        // from the home in x and 10.5 k in y.
        const double x = flier.home.x + 16 * k * std::sin(0.6 * w) + 5 * k * std::sin(1.7 * w);
        const double y = flier.home.y + 9 * k * std::cos(0.45 * w) + 1.5 * k * std::sin(7 * w);
        if (shown)
            flier.node->setPosition(scenePoint({ x, y }));
        flier.node->setZPosition(y + 30 * k);
        flier.node->setTexture(pick(flier.frames, (long long)(9 * w)));
        flier.node->setAlpha(dayAlpha(m_nightness));
    }
}

// Gathers perches from three sources: items with more sway than 0.2, with no upper limit here,
// then up to twelve shore points, then standable ground until there are six.
void HalfAmbience::addFireflies()
{
    if (!m_host->world())
        return;
    const double k = m_k;
    const Rect view = viewRect();
    std::vector<Point> spots;
    for (const PlacedItem& item : m_items) {
        if (item.art.sway > flowerSwayLow && inside(view, item.x, item.y))
            spots.push_back({ item.x, item.y - 8 * k });
    }
    for (int i = 0; i < 12; ++i) {
        // A failed try is simply passed over, since the loop has a fixed length and shore points
        // are optional.
        if (std::optional<Point> found = spot(view, 12, 40, [this](Point p) { return shore(p); }))
            spots.push_back(*found);
    }
    while (spots.size() <= 5) {
        std::optional<Point> found = spot(view, 12, 40, [&](Point p) { return standable(p, 3 * k); });
        if (!found)
            break;
        spots.push_back(*found);
    }
    if (spots.empty())
        return;
    const TexturePtr& texture = m_art.frames("firefly", [] { return std::vector<Canvas> { fireflyCanvas() }; }).front();
    // A density of 0.6 gives 14; at 0.1 the rounded 2 is raised to 4.
    const int count = std::max(4, int(std::round(14 * m_density / 0.6)));
    const double scale = sc("firefly");
    for (int v = 0; v < count; ++v) {
        auto node = std::make_shared<SpriteNode>(texture);
        node->setBlendMode(BlendMode::add);
        node->setZPosition(fireflyZ);
        node->setScale(scale);
        node->setAlpha(0);
        add(node, false, "effects");
        // Fireflies may share a home; the random phase keeps those from moving and blinking alike.
        m_fireflies.push_back({ node, spots[std::size_t(7 * v) % spots.size()], uniform(0, 20) });
    }
    // Makes the next update set the hidden state of the new nodes even by day, when it would
    // otherwise return early.
    m_firefliesHidden = false;
}

void HalfAmbience::updateFireflies()
{
    // Zero up to a nightness of 0.15, 0.5 at 0.45 and full from 0.75 on.
    const double glow = std::clamp((m_nightness - 0.15) / 0.6, 0.0, 1.0);
    const bool dark = glow <= 0;
    // Once the nodes are hidden, daytime updates end here without touching them.
    if (dark && m_firefliesHidden)
        return;
    for (Firefly& firefly : m_fireflies)
        firefly.node->setHidden(dark);
    m_firefliesHidden = dark;
    if (dark)
        return;
    const double k = m_k;
    const double t = m_time;
    const bool shown = m_host->world() != nullptr;
    for (Firefly& firefly : m_fireflies) {
        const double ph = firefly.phase;
        const double x = firefly.home.x + (14 * std::sin(0.37 * t + ph) + 4 * std::sin(2 * ph + 1.1 * t)) * k;
        const double y = firefly.home.y + (9 * std::cos(0.29 * t + ph) + 3 * std::sin(0.8 * t + ph)) * k;
        if (shown)
            firefly.node->setPosition(scenePoint({ x, y }));
        // The negative half of the sine is cut off, so a firefly is out half of the time. The cube
        // below narrows the rest to a short flash: a sine of 0.5 leaves only 0.125.
        const double s = std::max(0.0, std::sin(3 * ph + 1.4 * t));
        firefly.node->setAlpha(s * s * s * glow * 0.95);
    }
}

void HalfAmbience::addDragonflies()
{
    if (!m_host->world())
        return;
    const std::vector<TexturePtr>& frames = m_art.frames("dragonfly", dragonflyCanvases);
    const int count = std::max(1, int(std::round(2 * m_density / 0.6)));
    const Rect view = viewRect();
    for (int i = 0; i < count; ++i) {
        // Shore is preferred and open water is the fallback; if both searches fail, no further
        // dragonflies are tried.
        std::optional<Point> p = spot(view, 12, 40, [this](Point q) { return shore(q); });
        if (!p)
            p = spot(view, 12, 40, [this](Point q) { return openWater(q); });
        if (!p)
            break;
        auto node = std::make_shared<SpriteNode>(frames[0]);
        node->setScale(sc("dragonfly"));
        node->run(Action::repeatForever(Action::animate(frames, 0.05)));
        add(node, false, "creatures");
        // Home, current point and target start out equal, so the insect hovers until its first
        // wait is over.
        m_dragonflies.push_back({ node, *p, *p, *p, uniform(0.5, 2.0) });
    }
}

void HalfAmbience::updateDragonflies(double dt)
{
    const double k = m_k;
    const double s = sc("dragonfly");
    const bool shown = m_host->world() != nullptr;
    for (std::size_t i = 0; i < m_dragonflies.size(); ++i) {
        Dragonfly& fly = m_dragonflies[i];
        fly.wait -= dt;
        if (fly.wait <= 0) {
            fly.wait = uniform(0.6, 2.2);
            double dx = uniform(-30, 30);
            double dy = uniform(-16, 16);
            // The offset is taken from the home and not from the current point, so repeated darts
            // cannot carry the insect away.
            fly.to = { fly.home.x + dx * k, fly.home.y + dy * k };
            // The sign of the x scale mirrors the sprite towards the new target.
            fly.node->setXScale(fly.to.x > fly.p.x ? s : -s);
        }
        // Covers a share of the remaining way, which makes a fast start and a soft stop: a dt of
        // 0.05 gives 45 percent. The cap at 1 makes a long frame land on the target instead of
        // overshooting.
        const double ease = std::min(1.0, 9 * dt);
        fly.p = { fly.p.x + (fly.to.x - fly.p.x) * ease, fly.p.y + (fly.to.y - fly.p.y) * ease };
        if (shown)
            fly.node->setPosition(scenePoint({ fly.p.x, fly.p.y - 10 * k + 0.6 * k * std::sin(double(i) + 9 * m_time) }));
        fly.node->setZPosition(fly.p.y + 20 * k);
        fly.node->setAlpha(dayAlpha(m_nightness));
    }
}

}
