/*
 * Runs the animals on land and water, which rest, wander, flee from the hero and reappear
 * elsewhere. addCritter places one at a spot from spawnSpot, and updateCritters steps those that
 * are not fading. stepCritter first handles alarm and distance from the view, then either follows
 * the path or rests, and last places the sprites. fadeAndRespawn takes a critter out of stepping
 * until the action on its node calls respawn, which gives the same critter a new place. fits and
 * clearLine decide where a kind may go, and KindTable holds its numbers.
 */
#include "core/HalfWorld/Ambient/HalfAmbience.h"

#include "core/Primitives/RoundHalfAway.h"
#include "platform/runloop/RandomSource.h"

#include <cmath>
#include <numbers>

namespace dioravel {

// Lengths in k map pixels, speeds in k map pixels a second.
struct HalfAmbience::KindTable {
    double walk;
    double flight;
    // Spawn and wander targets must lie outside this radius, while flight starts nearer, at
    // alarmShare of it: a rabbit is placed more than 40k from the hero and flees within 32k, so it
    // does not bolt on arrival.
    double alarm;
    double flightLength;
    double halfWidth;
    int shadowWidth; // 0: no shadow
    double wanderLow, wanderHigh;
    double pauseLow, pauseHigh;
};

namespace {

constexpr double shadowAlpha = 0.22;
constexpr double fadeOutSeconds = 0.6;
constexpr double fadeInSeconds = 0.8;
// The hero alarms a critter within this share of its radius.
constexpr double alarmShare = 0.8;
// Props that sway this much are cover deer stand beside.
constexpr double coverSway = 0.4;

}

const HalfAmbience::KindTable& HalfAmbience::table(Kind kind)
{
    static constexpr KindTable rabbit { 30, 60, 40, 32, 3, 7, 10, 28, 2, 6 };
    static constexpr KindTable deer { 9, 40, 70, 50, 6, 12, 16, 40, 5, 12 };
    // A duck has no half width and no shadow; fits asks only openWater about it.
    static constexpr KindTable duck { 6, 16, 34, 32, 0, 0, 10, 28, 2, 6 };
    switch (kind) {
    case Kind::rabbit:
    case Kind::hare:
        return rabbit;
    case Kind::deer:
        return deer;
    case Kind::duck:
        return duck;
    }
    return rabbit;
}

const std::vector<TexturePtr>& HalfAmbience::critterFrames(Kind kind)
{
    return m_art.frames(rawValue(kind), [kind] { return critterCanvases(kind); });
}

bool HalfAmbience::fits(Kind kind, Point p) const
{
    if (kind == Kind::duck)
        return openWater(p);
    return standable(p, table(kind).halfWidth * m_k);
}

bool HalfAmbience::clearLine(Kind kind, Point a, Point b) const
{
    // About one probe per 3k, and at least one so that the end is tested even on a short line. A
    // 32k flight gives int(10.67) = 10 steps of 3.2k; the start is left out, since the critter
    // already stands there.
    const int steps = std::max(1, int(distance(a, b) / (3 * m_k)));
    for (int s = 1; s <= steps; ++s) {
        double f = double(s) / steps;
        if (!fits(kind, { a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f }))
            return false;
    }
    return true;
}

std::optional<Point> HalfAmbience::spawnSpot(Kind kind, Rect view, Point fox)
{
    const double k = m_k;
    const double radius = table(kind).alarm * k;
    auto inView = [&](Point p) { return p.x >= view.minX() && p.x <= view.maxX() && p.y >= view.minY() && p.y <= view.maxY(); };
    if (kind == Kind::deer) {
        std::vector<Point> cover;
        for (const PlacedItem& item : m_items) {
            if (item.art.sway >= coverSway && inView({ item.x, item.y }))
                cover.push_back({ item.x, item.y });
        }
        // Twenty tries beside a random cover prop, up to 24k sideways and 6k to 20k further down
        // the map; without cover or luck the general search below takes over.
        for (int i = 0; i < 20 && !cover.empty(); ++i) {
            Point base = cover[random().index(cover.size())];
            double dx = uniform(-24, 24);
            double dy = uniform(6, 20);
            Point p { base.x + dx * k, base.y + dy * k };
            if (m_host->world() && fits(kind, p) && distance(p, fox) > radius)
                return p;
        }
    }
    return spot(view, 16 * k, 40, [&](Point p) { return fits(kind, p) && distance(p, fox) > radius; });
}

void HalfAmbience::addCritter(Kind kind)
{
    if (!m_host->world())
        return;
    std::optional<Point> at = spawnSpot(kind, viewRect(), m_host->hero());
    if (!at)
        return;
    // The frames first: a kind drawn by the asset library brings its scale with them.
    const std::vector<TexturePtr>& frames = critterFrames(kind);
    const double s = sc(rawValue(kind));
    const KindTable& row = table(kind);
    auto node = std::make_shared<SpriteNode>(frames[0]);
    std::optional<AmbientArt::Fit> fit = m_art.fit(rawValue(kind));
    node->setAnchorPoint(fit ? fit->anchor : Point { 0.5, 0 });
    node->setScale(s);
    if (random().coin())
        node->setXScale(-s);
    std::shared_ptr<SpriteNode> shadow;
    if (row.shadowWidth > 0) {
        shadow = std::make_shared<SpriteNode>(shadowTexture(row.shadowWidth, 2));
        shadow->setScale(m_k);
        shadow->setAlpha(shadowAlpha);
        shadow->setZPosition(creatureShadowZ);
        add(shadow, false, "creatures");
    }
    node->setAlpha(0);
    node->run(Action::fadeIn(fadeInSeconds));
    add(node, false, "creatures");
    Critter critter;
    critter.kind = kind;
    // A pointer to the vector returned by critterFrames, so that vector must stay in place as long
    // as the critter uses it.
    critter.frames = &frames;
    critter.scale = s;
    critter.node = std::move(node);
    critter.shadow = std::move(shadow);
    critter.p = *at;
    critter.idle = uniform(1, 4);
    m_critters.push_back(std::move(critter));
}

void HalfAmbience::updateCritters(double dt, Rect view, Point fox)
{
    for (std::size_t i = 0; i < m_critters.size(); ++i) {
        if (!m_critters[i].fading)
            stepCritter(i, dt, view, fox);
    }
}

void HalfAmbience::stepCritter(std::size_t i, double dt, Rect view, Point fox)
{
    // Changed in place: a copy would copy its path, and take it apart again, every frame.
    Critter& c = m_critters[i];
    const KindTable& row = table(c.kind);
    const double k = m_k;
    const std::vector<TexturePtr>& frames = *c.frames;
    const double radius = row.alarm * k;
    const double d = distance(c.p, fox);
    // The fleeing flag keeps a critter on the route it has chosen, instead of picking a new one
    // every frame while the hero is close.
    if (d < alarmShare * radius && !c.fleeing) {
        Point u { (c.p.x - fox.x) / std::max(d, 1.0), (c.p.y - fox.y) / std::max(d, 1.0) };
        // Straight away first, then the two sideways turns. With the hero 20k to the left u is (1,
        // 0), so a rabbit tries 32k to the right, then 32k down and 32k up the map.
        const Point ways[] = { u, { -u.y, u.x }, { u.y, -u.x } };
        bool fled = false;
        for (Point way : ways) {
            Point target { c.p.x + way.x * row.flightLength * k, c.p.y + way.y * row.flightLength * k };
            if (clearLine(c.kind, c.p, target)) {
                c.path = { target };
                c.fleeing = true;
                c.hop = 0;
                fled = true;
                break;
            }
        }
        if (!fled) {
            fadeAndRespawn(i);
            return;
        }
    }
    const double margin = 20 * k;
    if (c.p.x < view.minX() - margin || c.p.x > view.maxX() + margin || c.p.y < view.minY() - margin || c.p.y > view.maxY() + margin) {
        fadeAndRespawn(i);
        return;
    }
    const bool leaps = c.kind == Kind::rabbit || c.kind == Kind::hare;
    const double s = c.scale;
    double lift = 0;
    if (!c.path.empty()) {
        Point t = c.path.front();
        double dist = distance(c.p, t);
        double speed = (c.fleeing ? row.flight : row.walk) * k;
        // Capped at the distance left, so a long frame cannot carry the critter past its target.
        double step = std::min(speed * dt, dist);
        if (dist > 0.01) {
            c.p = { c.p.x + (t.x - c.p.x) / dist * step, c.p.y + (t.y - c.p.y) / dist * step };
            if (std::abs(t.x - c.p.x) > 0.5)
                c.node->setXScale(t.x > c.p.x ? s : -s);
        }
        if (dist - step < 0.5)
            c.path.erase(c.path.begin());
        if (leaps) {
            c.hop += (c.fleeing ? 4.5 : 3.2) * dt;
            c.hop -= std::floor(c.hop);
            c.node->setTexture(frames[(c.hop < 0.7 ? 1 : 0) % frames.size()]);
            // hop runs from 0 to 1 for each leap. The first 0.7 is airborne, highest at 0.35,
            // where sin(pi / 2) = 1 gives 3k; once the path has ended the lift stays 0, so the
            // critter stops on the ground.
            if (!c.path.empty() && c.hop < 0.7)
                lift = 3 * k * std::sin(std::numbers::pi * c.hop / 0.7);
        } else if (c.kind == Kind::deer) {
            c.node->setTexture(pick(frames, (long long)std::floor((c.fleeing ? 8 : 3) * m_time)));
        } else {
            c.node->setTexture(pick(frames, (long long)std::floor(3 * m_time)));
        }
    } else {
        c.idle -= dt;
        c.fleeing = false;
        // The list index shifts the sine, so resting critters of one kind do not change pose
        // together.
        const double n = double(i);
        if (leaps)
            c.node->setTexture(frames[(std::sin(n + 0.9 * m_time) > 0.3 ? 2 : 0) % frames.size()]);
        else if (c.kind == Kind::deer)
            c.node->setTexture(frames[(std::sin(n + 0.35 * m_time) > -0.2 ? 2 : 0) % frames.size()]);
        else
            c.node->setTexture(pick(frames, (long long)std::floor(n + 1.5 * m_time)));
        if (c.idle <= 0) {
            // Drawn before the tries: if all six fail it is the wait until the next round, and if
            // one works it is the rest after arrival, since idle counts down only without a path.
            c.idle = uniform(row.pauseLow, row.pauseHigh);
            const Rect inner { view.x + 8 * k, view.y + 8 * k, view.width - 16 * k, view.height - 16 * k };
            for (int attempt = 0; attempt < 6; ++attempt) {
                double theta = uniform(0, 2 * std::numbers::pi);
                double r = uniform(row.wanderLow, row.wanderHigh) * k;
                Point target { c.p.x + r * std::cos(theta), c.p.y + 0.7 * r * std::sin(theta) };
                bool inside = target.x >= inner.minX() && target.x <= inner.maxX() && target.y >= inner.minY() && target.y <= inner.maxY();
                if (inside && distance(target, fox) > radius && clearLine(c.kind, c.p, target)) {
                    c.path = { target };
                    c.hop = 0;
                    break;
                }
            }
        }
    }
    if (m_host->world()) {
        double height = double(m_map.rows) * m_map.tile;
        // Map y grows downwards and scene y upwards, so y is taken from the map height: 20 rows of
        // 16 give 320, and p.y 100.4 with a lift of 3 lands at 320 - 97 = 223.
        c.node->setPosition({ roundHalfAway(c.p.x), height - roundHalfAway(c.p.y - lift) });
        if (c.shadow)
            c.shadow->setPosition(scenePoint(c.p));
    }
    // Uses p.y without the lift, so a leap does not change what the critter is drawn in front of.
    c.node->setZPosition(c.p.y);
}

void HalfAmbience::fadeAndRespawn(std::size_t i)
{
    Critter& c = m_critters[i];
    c.fading = true;
    if (c.shadow)
        c.shadow->run(Action::fadeOut(fadeOutSeconds));
    // Weak pointers, because the node holds the action: a strong one to the node would keep it
    // alive through itself, and one to this object would prolong its life. weak_from_this needs
    // the object to be owned by a shared_ptr; otherwise the lock yields nothing and respawn is not
    // called.
    std::weak_ptr<HalfAmbience> self = weak_from_this();
    std::weak_ptr<SpriteNode> node = c.node;
    c.node->run(Action::sequence({ Action::fadeOut(fadeOutSeconds), Action::run([self, node] {
                                      auto life = self.lock();
                                      auto sprite = node.lock();
                                      if (life && sprite)
                                          life->respawn(sprite);
                                  }) }));
}

// After the fade-out: a new spot in view, or, without one, hidden where it was until a later try
// finds one; the shadow comes back only with its critter.
void HalfAmbience::respawn(const std::shared_ptr<SpriteNode>& node)
{
    if (!m_host->world())
        return;
    // Found by node, since an index taken before the fade might no longer match the list.
    auto found = std::ranges::find(m_critters, node, &Critter::node);
    if (found == m_critters.end())
        return;
    Critter& c = *found;
    std::optional<Point> at = spawnSpot(c.kind, viewRect(), m_host->hero());
    std::weak_ptr<HalfAmbience> self = weak_from_this();
    std::weak_ptr<SpriteNode> weakNode = node;
    // fading stays true on this path, so updateCritters leaves the critter alone between tries.
    if (!at) {
        node->run(Action::sequence({ Action::wait(1, 4, random()), Action::run([self, weakNode] {
                                        auto life = self.lock();
                                        auto sprite = weakNode.lock();
                                        if (life && sprite)
                                            life->respawn(sprite);
                                    }) }));
        return;
    }
    c.p = *at;
    c.path.clear();
    c.fleeing = false;
    c.idle = uniform(2, 5);
    node->setPosition(scenePoint(c.p));
    if (c.shadow) {
        c.shadow->setPosition(scenePoint(c.p));
        c.shadow->run(Action::fadeAlphaTo(shadowAlpha, fadeInSeconds));
    }
    c.fading = false;
    node->run(Action::sequence({ Action::wait(1, 4, random()), Action::fadeIn(fadeInSeconds) }));
}

}
