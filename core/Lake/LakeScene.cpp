/*
 * Builds the lake wallpaper as a tree of sprites and animates it. The constructor wires up the
 * nodes, the sky and the wildlife. Then layout() derives every size and position from one scale,
 * m_fit, and runs again on each resize. Each update() advances a private clock by a capped step,
 * and moves the float, the pose, the rod and the idle line in that order, because the later ones
 * read what the earlier ones set. Short-lived decoration hangs under m_ambient, moves by its own
 * actions and is started by timers on the same clock.
 */
#include "core/Lake/LakeScene.h"

#include "core/Lake/Easing.h"
#include "core/Lake/LakeArt.h"
#include "core/Lake/LakeClouds.h"
#include "core/SideView/Scene/FoliageSway.h"
#include "core/World/Sky/Sky.h"
#include "platform/base/Log.h"
#include "platform/runloop/RandomSource.h"
#include "platform/stage/ShapeNode.h"

#include <algorithm>
#include <cmath>

namespace dioravel {

namespace {

constexpr Color rodButtColour { 0.79, 0.55, 0.43, 1 };
constexpr Color rodTipColour { 0.86, 0.68, 0.55, 1 };
constexpr Color idleLineColour { 0.95, 0.9, 0.8, 0.6 };
constexpr Color glintColour { 1, 0.88, 0.66, 1 };
constexpr Color moonGlintColour { 0.82, 0.88, 1, 1 };
constexpr Color rippleColour { 1, 0.9, 0.75, 0.6 };

constexpr std::uint32_t lakeSkyParts = Sky::moon | Sky::stars | Sky::twinkles | Sky::shootingStars | Sky::clouds | Sky::tint;

// The sway steps ten times a second instead of every frame: the groves are a third of the screen.
constexpr double swaySteps = 10;
// The fisher is turned in steps of this many radians, a tenth of a pixel at his head: his idle
// lean then turns the picture a few times a second instead of on every frame.
constexpr double leanStep = 0.002;

// Turns a point about another; positive angles run counter-clockwise, since scene y points up.
Point rotated(Point point, Point about, double angle)
{
    double c = std::cos(angle), s = std::sin(angle);
    Point d = point - about;
    return { about.x + c * d.x - s * d.y, about.y + s * d.x + c * d.y };
}

}

// The member order in the class matters here: m_settings is filled before m_ownRandom and m_random
// read it, and m_random may refer to the source m_ownRandom has just made.
LakeScene::LakeScene(Size size, LakeSceneSettings settings)
    : Scene(size)
    , m_settings(std::move(settings))
    , m_ownRandom(m_settings.random ? nullptr : RandomSource::makeSystem())
    , m_random(m_settings.random ? *m_settings.random : *m_ownRandom)
{
    anchorPoint = { 0, 0 };
    backgroundColor = background;
    LakeArt* art = m_settings.art;
    if (TexturePtr fisher = art ? art->fisher() : nullptr)
        m_fisher->setTexture(std::move(fisher));
    else
        m_fisher->setHidden(true);
    m_bobber->setTexture(LakeArt::bobber());

    if (TexturePtr plate = art ? art->painting() : nullptr) {
        m_painting->setTexture(std::move(plate));
        if (TexturePtr mask = art->swayMask()) {
            // The size passed is one art pixel as a fraction of the picture, 4.5 / 1920 by 4.5 /
            // 1080.
            auto sway = FoliageSway::attach(*m_painting, mask, 1, Size { artUnit / LakeArt::designWidth, artUnit / LakeArt::designHeight });
            m_painting->setEffect(FoliageSway::stepped(sway, swaySteps));
            FoliageSway::syncTint(*m_painting);
        }
    } else {
        // Without a painting the sprite stays as a plain coloured rectangle, and layout() still
        // sizes it to cover the scene.
        m_painting->setColor(plainSunset);
        Log::line("Lake wallpaper: showing a plain sunset colour.");
    }

    // Depths run from the painting at 0 through the covers, the sky at 0.05, the rod at 0.5 and
    // the fisher at 0.6 to the float at 4 and the sky's overlay at 4.5. The covers must stay
    // between the painting and the sky, or they would hide the stars and the moon.
    m_painting->setZPosition(0);
    addChild(m_painting);
    m_sunCover->setTexture(art ? art->sunCover() : nullptr);
    m_sunCover->setZPosition(0.01);
    m_sunCover->setHidden(true);
    m_sunCover->setAlpha(0);
    addChild(m_sunCover);
    m_glitterCover->setTexture(art ? art->glitterCover() : nullptr);
    m_glitterCover->setZPosition(0.02);
    m_glitterCover->setHidden(true);
    m_glitterCover->setAlpha(0);
    addChild(m_glitterCover);
    m_rodButt.node()->setZPosition(0.5);
    m_rodTipSection.node()->setZPosition(0.5);
    addChild(m_rodButt.node());
    addChild(m_rodTipSection.node());
    m_fisher->setZPosition(0.6);
    // The point of the 64 x 70 picture that sits on fisherAnchor. The sprite turns about it, and
    // rodPoints() turns the rod's butt about the same point, so the rod stays in his hands as he
    // leans.
    m_fisher->setAnchorPoint({ 17.0 / 64, 4.0 / 70 });
    addChild(m_fisher);
    m_sunGlow->setTexture(LakeArt::glow());
    m_sunGlow->setBlendMode(BlendMode::add);
    m_daylight->setZPosition(1);
    m_sunGlow->setAlpha(0.1);
    // The pulse moves in steps of 0.01 alpha, a few a second, so that the glow's large square (and
    // the swaying groves under it) is drawn again only then.
    auto pulse = [](double from, double to) {
        return Action::customAction(4, [from, to](Node& node, double elapsed) {
            node.setAlpha(std::round((from + (to - from) * elapsed / 4) * 100) / 100);
        });
    };
    // The first pair starts from the initial alpha of 0.1; the endless pair begins and ends at
    // 0.08, so the loop has no jump.
    m_sunGlow->run(Action::sequence({ pulse(0.1, 0.18), pulse(0.18, 0.08),
        Action::repeatForever(Action::sequence({ pulse(0.08, 0.18), pulse(0.18, 0.08) })) }));
    // The pulse keeps overwriting the glow's own alpha, so followNight() fades this parent node
    // instead.
    m_daylight->addChild(m_sunGlow);
    addChild(m_daylight);
    m_ambient->setZPosition(2);
    addChild(m_ambient);
    m_idleLine.node()->setZPosition(3);
    addChild(m_idleLine.node());
    m_bobber->setZPosition(4);
    addChild(m_bobber);

    Sky::Options sky;
    sky.enabled = m_settings.skyEnabled;
    sky.parts = lakeSkyParts;
    sky.z = 0.05;
    sky.overlayZ = 4.5;
    sky.pixel = 1;
    sky.tintStrength = 0.8;
    sky.fog = 0;
    // Passed as a function because the band depends on m_fit, which layout() has not set yet and
    // which changes with each resize.
    sky.area = [this] { return Sky::Area { rect(skyBand), pixel() }; };
    sky.cloudArt = LakeClouds::art();
    m_sky = Sky::attach(*this, std::move(sky), Sky::Services { .clock = m_settings.clock, .random = &m_random });

    // Must exist before layout(), which calls into it.
    m_life = std::make_unique<LakeAmbience>(*this, m_settings.ambience, m_random);
    layout();
    followNight();
}

// Defined here, where RandomSource is a complete type; the header only declares it, and its
// unique_ptr needs the full type to delete it.
LakeScene::~LakeScene() = default;

// Measured from the canvas centre, (960, 540), with y flipped. In a 1920 x 1080 scene the fit is 1
// and the design point (1175, 700) becomes (1175, 380).
Point LakeScene::design(Point point) const
{
    return { size.width / 2 + m_fit * (point.x - 960), size.height / 2 - m_fit * (point.y - 540) };
}

// With y flipped, the design rectangle's lower edge, y + height, becomes the scene rectangle's
// origin. At fit 1 in a 1920 x 1080 scene the water band (455, 805, 1000, 265) starts at y = 540 -
// 530 = 10.
Rect LakeScene::rect(const Rect& r) const
{
    return { size.width / 2 + m_fit * (r.x - 960), size.height / 2 - m_fit * (r.y + r.height - 540), m_fit * r.width,
        m_fit * r.height };
}

Point LakeScene::gridOrigin() const { return { size.width / 2 - 960 * m_fit, size.height / 2 - 540 * m_fit }; }

void LakeScene::resize(Size newSize)
{
    size = newSize;
    layout();
}

void LakeScene::layout()
{
    // Written as a negated comparison so that a NaN size is turned away too, along with zero and
    // negative ones.
    if (!(size.width > 0) || !(size.height > 0))
        return;
    // The larger ratio wins, so the canvas covers the scene and the excess is cropped evenly. A
    // 1440 x 900 scene gives max(0.75, 0.833) = 0.833: the painting is 1600 x 900, with 80 points
    // lost at each side.
    m_fit = std::max(size.width / LakeArt::designWidth, size.height / LakeArt::designHeight);
    m_painting->setSize({ LakeArt::designWidth * m_fit, LakeArt::designHeight * m_fit });
    m_painting->setPosition({ size.width / 2, size.height / 2 });
    m_sunGlow->setSize({ 520 * m_fit, 520 * m_fit });
    m_sunGlow->setPosition(design({ 690, 345 }));
    const Rect patch = LakeArt::sunPatch;
    m_sunCover->setSize({ patch.width * m_fit, patch.height * m_fit });
    m_sunCover->setPosition(design({ patch.midX(), patch.midY() }));
    const Rect glitter = LakeArt::glitterPatch;
    m_glitterCover->setSize({ glitter.width * m_fit, glitter.height * m_fit });
    m_glitterCover->setPosition(design({ glitter.midX(), glitter.midY() }));
    m_bobber->setSize({ 2 * pixel(), 3 * pixel() });
    m_fisher->setSize({ 64 * m_fit, 70 * m_fit });
    m_fisher->setPosition(design(fisherAnchor));
    // The rope's nodes and the ambient sprites hold positions in the old scale. The rope is made
    // anew by the next stepIdleLine(), the fish at once, and the rest return as their timers fall
    // due.
    m_idleRope.reset();
    m_ambient->removeAllChildren();
    spawnFish();
    m_life->layout();
}

std::array<Point, LakeScene::rodPointCount> LakeScene::rodPoints(const FisherPose& pose) const
{
    const Point f = design(fisherAnchor);
    const Point a = design(rodButt);
    const Point b = design(rodTip);
    // Lean carries the butt round the fisher's anchor and also tilts the rod; raise only tilts it.
    const Point r = rotated(a, f, pose.lean);
    const double theta = std::atan2(b.y - a.y, b.x - a.x) + pose.lean + pose.raise;
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    const double m = std::hypot(pose.load.x, pose.load.y);
    // Loads longer than 1 are cut to length 1, so the tip bends by at most 0.28 of the rod's
    // length. A load of (3, 4) has m = 5 and k = 0.2, giving (0.6, 0.8); the idle load is shorter
    // than 1 and passes unchanged.
    const double k = m >= 1 ? 1 / m : m > 0 ? 1
                                            : 0;
    const Point bend { pose.load.x * k * 0.28 * length, pose.load.y * k * 0.28 * length };
    std::array<Point, rodPointCount> points;
    for (int j = 0; j < rodPointCount; ++j) {
        double t = double(j) / (rodPointCount - 1);
        // The bend's share at each point: 0 at the butt, where the curve also starts with no
        // slope, 0.3125 halfway and 1 at the tip.
        double w = (3 - t) * t * t / 2;
        points[std::size_t(j)] = { r.x + t * length * std::cos(theta) + w * bend.x, r.y + t * length * std::sin(theta) + w * bend.y };
    }
    return points;
}

void LakeScene::drawFisher()
{
    // Only the sprite's angle is rounded; the rod uses the exact lean, which differs by at most
    // 0.001 radians.
    m_fisher->setZRotation(std::round(pose.lean / leanStep) * leanStep);
    auto points = rodPoints(pose);
    std::span<const Point> all(points);
    // Both sections include point 8, so that no gap opens at the joint: the butt takes points 0 to
    // 8, the tip 8 to 14.
    m_rodButt.show(all.subspan(0, 9), { pixel(), gridOrigin(), rodButtColour, std::nullopt, 2 });
    m_rodTipSection.show(all.subspan(8, 7), { pixel(), gridOrigin(), rodTipColour, std::nullopt, 1 });
}

void LakeScene::update(double now)
{
    // The first update has no predecessor and advances nothing. Later steps are held to 0 to 0.1
    // seconds, so a long pause doesn't make the scene leap and a clock going back doesn't reverse
    // it.
    double dt = m_lastUpdate ? std::clamp(now - *m_lastUpdate, 0.0, maxFrameStep) : 0;
    m_lastUpdate = now;
    m_clock += dt;
    const double t = m_clock;
    moveFloat(t);
    if (!lineOut) {
        // The sine passes 0.93 for about 3.6 seconds in every 30. moveFloat() uses the same
        // expression and time, so rod and float twitch together; change both at once.
        double nibble = std::sin(0.21 * t) > 0.93 ? 0.8 * std::sin(22 * t) : 0;
        pose = { 0.015 * std::sin(1.1 * t), 0.015 * nibble + 0.02 * std::sin(0.7 * t), { 0.2, -0.25 } };
    }
    drawFisher();
    fadeIdleLine(dt);
    stepIdleLine(dt);
    m_life->update(dt);
    runTimers();
    followNight();
}

void LakeScene::followNight()
{
    // In steps of 1/32, so that the large patch is drawn again only a few times over a dusk.
    constexpr double steps = 32;
    // Without a sky or a sun cover this stays 0, so the painted sun keeps its glow.
    const double night = m_sky && m_sunCover->texture() ? std::round(m_sky->night() * steps) / steps : 0;
    for (SpriteNode* cover : { m_sunCover.get(), m_glitterCover.get() }) {
        if (cover->texture() && cover->alpha() != night) {
            cover->setAlpha(night);
            cover->setHidden(night == 0);
        }
    }
    if (m_daylight->alpha() != 1 - night)
        m_daylight->setAlpha(1 - night);
}

void LakeScene::moveFloat(double t)
{
    double bob = 0.6 * std::sin(1.7 * t) + 0.4 * std::sin(0.63 * t);
    double nibble = std::sin(0.21 * t) > 0.93 ? 0.8 * std::sin(22 * t) : 0;
    // The offsets 215 and 160 are floatPoint measured from the canvas centre. The height is
    // rounded to whole points.
    m_bobber->setPosition({ size.width / 2 + 215 * m_fit, std::round(size.height / 2 - 160 * m_fit + pixel() * (bob + nibble)) });
}

void LakeScene::fadeIdleLine(double dt)
{
    double target = lineOut ? 0 : 1;
    // The fade closes a share of the remaining gap each frame, four times as fast going out as
    // coming back. Such a fade only nears its target, so below 0.02 it is set to 0.
    double rate = std::min((lineOut ? 8 : 2) * dt, 1.0);
    m_bobber->setAlpha(m_bobber->alpha() + ((target - m_bobber->alpha()) * rate));
    if (lineOut && m_bobber->alpha() < 0.02)
        m_bobber->setAlpha(0);
    m_idleLine.node()->setAlpha(m_bobber->alpha());
}

void LakeScene::stepIdleLine(double dt)
{
    Point tip = rodPoints(pose).back();
    Point end { m_bobber->position().x, m_bobber->position().y + pixel() };
    if (!m_idleRope) {
        // Three percent longer than the straight distance, which leaves the line slack to sag.
        double length = 1.03 * std::hypot(end.x - tip.x, end.y - tip.y);
        m_idleRope = Rope::straight(tip, end, 25, length, 0.35);
    }
    // While the line is out the last idle picture stays as it was and merely fades.
    if (lineOut)
        return;
    // Splits the frame into steps of at most 1/120 second: a 0.1 second frame takes 12. A frame of
    // no length still makes one step.
    int n = std::max(1, int(std::ceil(120 * dt)));
    for (int i = 0; i < n; ++i)
        m_idleRope->step(dt / n, tip, end);
    m_idleLine.show(m_idleRope->nodes, { pixel(), gridOrigin(), idleLineColour, std::nullopt, 1 });
}

void LakeScene::runTimers()
{
    const double t = m_clock;
    if (t >= m_nextGlint) {
        // Counted from now, not from the missed due time, so at most one glint starts per update
        // and none pile up.
        m_nextGlint = t + m_random.uniform(0.08, 0.2);
        glint();
    }
    if (t >= m_nextBubble) {
        m_nextBubble = t + m_random.uniform(0.5, 1.4);
        bubble();
    }
    if (t >= m_nextLeaf) {
        m_nextLeaf = t + m_random.uniform(0.5, 1.3);
        leaf();
    }
    if (t >= m_nextBirds) {
        m_nextBirds = t + m_random.uniform(35, 70);
        birds();
    }
    // The due time stands while the line is out, so if it has passed, a ring comes on the first
    // update afterwards.
    if (!lineOut && t >= m_nextRipple) {
        m_nextRipple = t + m_random.uniform(2.5, 5);
        ripple({ m_bobber->position().x, m_bobber->position().y - pixel() });
    }
}

Point LakeScene::randomPoint(const Rect& r)
{
    double x = m_random.uniform(r.x, r.x + r.width);
    double y = m_random.uniform(r.y, r.y + r.height);
    return { x, y };
}

void LakeScene::spawnFish()
{
    Rect band = rect(waterBand);
    if (!(band.width > 0))
        return;
    const auto& textures = LakeArt::fish();
    for (int i = 0; i < fishCount; ++i) {
        auto fish = std::make_shared<SpriteNode>(textures[std::size_t(i) % textures.size()], Size { 6 * pixel(), 3 * pixel() });
        fish->setAlpha(m_random.uniform(0.55, 0.85));
        fish->setPosition(randomPoint(band));
        m_ambient->addChild(fish);
        swim(fish);
    }
}

void LakeScene::swim(const std::shared_ptr<SpriteNode>& fish)
{
    Rect band = rect(waterBand);
    Point from = fish->position();
    double x = std::clamp(from.x + m_fit * m_random.uniform(-260, 260), band.minX(), band.maxX());
    // Moves of a point or less sideways keep the old facing, so a nearly vertical swim doesn't
    // flip the fish.
    if (std::abs(x - from.x) > 1)
        fish->setXScale(x > from.x ? 1 : -1);
    double y = std::clamp(from.y + m_fit * m_random.uniform(-40, 40), band.minY(), band.maxY());
    // The added 0.3 seconds keeps the duration above zero when the target falls on the start.
    double duration = std::hypot(x - from.x, y - from.y) / (pixel() * m_random.uniform(10, 24)) + 0.3;
    // A fish's actions run only while it swims in this scene, so the scene is there for the block.
    std::weak_ptr<SpriteNode> weakFish = fish;
    // Each swim ends by starting the next. The fish holds this action, so the block keeps only a
    // weak pointer; a shared one would keep the fish alive through itself.
    fish->run(Action::sequence({ Easing::move(from, { x, y }, duration, Easing::inOut), Action::wait(m_random.uniform(0.3, 2.5)),
        Action::run([this, weakFish] {
            if (auto again = weakFish.lock())
                swim(again);
        }) }));
}

std::optional<double> LakeScene::moonOverWater() const
{
    if (!m_sky || m_sky->night() <= 0.5 || m_sky->moonSprite().isHidden())
        return std::nullopt;
    return m_sky->moonSprite().position().x;
}

void LakeScene::glint()
{
    // By day the glints lie over the whole water, round the painted sun's path; by night they
    // gather in a path under the moon, widening toward the shore, and with no moon up there are none.
    const bool dark = m_sky && m_sky->night() > 0.5;
    const std::optional<double> moonX = moonOverWater();
    if (dark && !moonX)
        return;
    Rect band = rect(glintBand);
    double w = double(m_random.uniformInt(2, 4));
    auto node = std::make_shared<SpriteNode>(moonX ? moonGlintColour : glintColour, Size { w * pixel(), 0.6 * pixel() });
    node->setBlendMode(BlendMode::add);
    Point at = randomPoint(band);
    if (moonX) {
        // 0 at the band's far upper edge and 1 at the near lower one, so the path's half-width
        // grows from 30 to 120 design units.
        const double nearness = (band.maxY() - at.y) / band.height;
        const double half = m_fit * (30 + 90 * nearness);
        const double centre = std::clamp(*moonX, band.minX() + half, band.maxX() - half);
        // Squeezes the point's place across the band into the path: one at the band's right edge,
        // halfway down, lands 75 design units right of the centre.
        at.x = centre + (at.x - band.midX()) / (band.width / 2) * half;
    }
    node->setPosition(at);
    node->setAlpha(0);
    node->run(Action::sequence({ Action::fadeAlphaTo(m_random.uniform(0.35, 0.8), 0.4), Action::wait(m_random.uniform(0.2, 1.0)),
        Action::fadeOut(0.6), Action::removeFromParent() }));
    m_ambient->addChild(node);
}

void LakeScene::bubble()
{
    Rect band = rect(waterBand);
    const double p = pixel();
    auto node = std::make_shared<SpriteNode>(Color { 0.85, 0.85, 0.85, 1 }, Size { 0.7 * p, 0.7 * p });
    node->setAlpha(0.35);
    // Starts in the lower half of the water, so the rise is at least half the band's height and
    // the duration stays above zero.
    node->setPosition({ m_random.uniform(band.minX(), band.maxX()), m_random.uniform(band.minY(), band.midY()) });
    double rise = band.maxY() - node->position().y;
    double duration = rise / (14 * p);
    node->run(Action::sequence({ Action::group({ Action::moveBy(m_random.uniform(-p, p), rise, duration),
                                     Action::sequence({ Action::wait(0.7 * duration), Action::fadeOut(0.3 * duration) }) }),
        Action::removeFromParent() }));
    m_ambient->addChild(node);
}

void LakeScene::leaf()
{
    const Rect& grove = LakeArt::groves[m_random.index(LakeArt::groves.size())];
    Point start = design(randomPoint(grove));
    double landing = design({ 0, m_random.uniform(652, 778) }).y;
    // Scene y points up, so this start is already at or below the landing height; no leaf falls
    // this time.
    if (start.y <= landing)
        return;
    const double p = pixel();
    const RGBA colour = LakeArt::leafColors[m_random.index(LakeArt::leafColors.size())];
    double w = std::round(m_random.uniform(1, 2));
    auto node = std::make_shared<SpriteNode>(Color { colour.r / 255.0, colour.g / 255.0, colour.b / 255.0, 1 }, Size { w * p, p });
    node->setPosition(start);
    // Runs beside the fall under its own key. Both move the leaf by relative amounts and so add
    // up, and the key lets the landing stop the sway alone.
    node->run(Action::repeatForever(Action::sequence({ Action::moveBy(2 * p, 0, 0.6), Action::moveBy(-2 * p, 0, 0.6) })), "sway");
    double fall = start.y - landing;
    std::weak_ptr<SpriteNode> weak = node;
    node->run(Action::sequence({ Action::moveBy(m_random.uniform(-30, 30) * p, -fall, fall / (9 * p)), Action::run([weak] {
                                    if (auto leaf = weak.lock())
                                        leaf->removeAction("sway");
                                }),
        Action::group({ Action::moveBy(m_random.uniform(-6, 6) * p, 0, 6), Action::fadeOut(6) }), Action::removeFromParent() }));
    m_ambient->addChild(node);
}

void LakeScene::birds()
{
    const double p = pixel();
    double y0 = design({ 0, 120 + double(m_random.uniformInt(0, 160)) }).y;
    int count = 5 + int(m_random.uniformInt(0, 4));
    bool rightward = m_random.coin();
    double travel = size.width + 80 * p;
    for (int i = 0; i < count; ++i) {
        auto bird = std::make_shared<SpriteNode>(LakeArt::bird()[0], Size { 5 * p, 2 * p });
        bird->setAlpha(0.85);
        // Birds pair off into a V. In art pixels, birds 0 to 3 trail by 0, 3, 7 and 10 and sit at
        // +3, -3, +6 and -6.
        double back = (i % 2) * 3 * p + (i / 2) * 7 * p;
        double up = 3 * p * (i / 2 + 1) * (i % 2 == 1 ? -1 : 1);
        bird->setPosition({ rightward ? -10 * p - back : size.width + back + 10 * p, y0 + up });
        bird->setXScale(rightward ? 1 : -1);
        const auto& frames = LakeArt::bird();
        bird->run(Action::repeatForever(Action::animate({ frames[0], frames[1] }, m_random.uniform(0.18, 0.26))));
        // All birds cover the same distance in the same time, keeping their spacing along the
        // flight. One trailing by 28 art pixels starts 38 outside the edge and ends 42 past the
        // other.
        bird->run(Action::sequence({ Action::moveBy(rightward ? travel : -travel, p * m_random.uniform(-10, 14), travel / (22 * p)),
            Action::removeFromParent() }));
        m_ambient->addChild(bird);
    }
}

void LakeScene::ripple(Point at)
{
    const double p = pixel();
    // Centred on the node's origin, so scaling spreads the ring evenly about the float.
    auto shape = ShapeNode::ellipse({ -2 * p, -0.6 * p, 4 * p, 1.2 * p });
    shape->setStrokeColor(rippleColour);
    shape->setLineWidth(std::max(m_fit, 1.0));
    shape->setPosition(at);
    shape->setZPosition(3);
    shape->run(Action::sequence({ Action::group({ Action::scaleTo(3, 1.4), Action::fadeOut(1.4) }), Action::removeFromParent() }));
    m_ambient->addChild(shape);
}

}
