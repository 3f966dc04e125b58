/*
 * Builds the moving parts of a side-view scene and advances them each frame: sky bodies, drifting
 * clouds, a flock of birds, swaying strips of foreground plants and the mood effects. The
 * constructor creates the nodes once, and update then moves them by elapsed seconds. The clock is
 * read only at intervals, and the night amount it leaves behind decides whether birds fly and is
 * passed to the party effect. Clouds and birds keep fractional positions and hand rounded ones to
 * their nodes through the shown window, which showOnly replaces and also uses to hide plant
 * strips.
 */
#include "core/SideView/Scene/WorldMotion.h"

#include "core/SideView/ArtMath.h"
#include "core/SideView/ArtPainter.h"
#include "core/SideView/Avatar.h"
#include "core/SideView/Scene/SkyBodies.h"
#include "core/SideView/Scene/SwayHold.h"
#include "core/SideView/Scene/SwayPieces.h"
#include "platform/runloop/RandomSource.h"
#include "platform/stage/Node.h"

#include <algorithm>
#include <cmath>

namespace dioravel {

namespace {

constexpr double artWidth = 896;
// Radians a second of the sway pieces' wave.
constexpr double swaySpeed = 1.2;
// The farthest a sway piece moves either way: twice its weight, which is at most 1.
constexpr double swayReach = 2;

constexpr double starsZ = 0.2;
constexpr double bodiesZ = 0.25;
constexpr double cloudsZ = 0.5;
constexpr double birdsZ = 0.75;

constexpr RGBA cloudShade { 200, 216, 232, 255 };
constexpr RGBA cloudLight { 244, 248, 252, 255 };
constexpr RGBA birdColour { 42, 30, 26, 255 };

// The flock starts and ends 10 pixels outside the 896-pixel art. A bird is 5 wide, so one placed
// at -10 ends at -5 and neither appears nor vanishes in view.
constexpr double flockSpeed = 30;
constexpr double flockLeft = -10;
constexpr double flockRight = 906;
// Seconds each of the two wing frames is held; a full flap takes 0.3.
constexpr double wingBeat = 0.15;

TexturePtr textureOf(Image image)
{
    return Texture::make(std::move(image));
}

std::shared_ptr<SpriteNode> spriteAt(TexturePtr texture, double z)
{
    auto sprite = std::make_shared<SpriteNode>(std::move(texture));
    sprite->setAnchorPoint({ 0, 0 });
    sprite->setZPosition(z);
    return sprite;
}

Image birdImage(std::initializer_list<SkyBodies::Spot> pixels)
{
    ArtPainter painter(5, 3);
    for (auto pixel : pixels)
        painter.fill(pixel.x, pixel.y, 1, 1, birdColour);
    return std::move(painter).image();
}

}

WorldMotion::WorldMotion(Node& art, Planes planes, const Image& frontImage, const GroundProfile& ground,
    std::optional<Point> village, Mood mood, std::shared_ptr<const SkyClock> clock, RandomSource& random, Log::Sink log)
    : m_planes(std::move(planes))
    , m_random(random)
    , m_clock(std::move(clock))
    , m_log(std::move(log))
    , m_mood(mood)
    , m_nextFlock(random.uniform(20, 40))
    , m_moodLayer(art, ground, village, random)
{
    // The starting mood counts in full from the first frame.
    m_moodAmounts[std::size_t(mood)] = 1;

    m_sunSmall = textureOf(SkyBodies::disc(12, SkyBodies::sunFill, SkyBodies::sunRim));
    m_sunBig = textureOf(SkyBodies::disc(16, SkyBodies::sunFill, SkyBodies::sunRim));
    m_stars = spriteAt(textureOf(SkyBodies::stars()), starsZ);
    m_sun = spriteAt(m_sunSmall, bodiesZ);
    m_moon = spriteAt(textureOf(SkyBodies::disc(10, SkyBodies::moonFill, SkyBodies::moonRim, SkyBodies::moonSpots)), bodiesZ);
    art.addChild(m_stars);
    art.addChild(m_sun);
    art.addChild(m_moon);
    m_stars->setSize({ artWidth, 512 });
    m_stars->setPosition({ 0, 0 });

    buildSway(art, frontImage);
    buildClouds(art);
    buildBirds(art);
    // Comes after the sky nodes exist because it places them. Starting the timer afterwards keeps
    // the first update from reading the clock again.
    readClock();
    m_clockTimer = clockInterval;
}

// The avatar is not owned, so it must outlive this object or be replaced with null first. The
// current ground tint is applied at once instead of at the next clock reading.
void WorldMotion::setAvatar(Avatar* avatar)
{
    m_avatar = avatar;
    if (m_avatar)
        m_groundTint.apply(*m_avatar->node);
}

void WorldMotion::bakeStillPlanes()
{
    m_bakedSky.emplace(m_planes.sky);
    m_bakedFar.emplace(m_planes.far);
    applyTints();
}

void WorldMotion::update(double dt)
{
    // Time moves on before anything is placed, so sway, birds, snow and party share one instant.
    // The clock comes next because birds and party use its night amount. The timer restarts from a
    // full interval, so a long frame causes one reading, not several.
    m_time += dt;
    m_clockTimer -= dt;
    if (m_clockTimer <= 0) {
        readClock();
        m_clockTimer = clockInterval;
    }
    updateSway();
    updateClouds(dt);
    updateBirds(dt);

    double happy = amount(Mood::happy);
    double sad = amount(Mood::sad);
    double icy = amount(Mood::icy);
    m_moodLayer.updateRain(dt, sad);
    m_moodLayer.updateSnow(dt, m_time, icy);
    SpriteNode& frost = m_moodLayer.frost();
    frost.setHidden(!(icy > 0));
    frost.setAlpha(icy);
    m_moodLayer.updateParty(dt, m_time, happy, m_nightAmount);
}

void WorldMotion::readClock()
{
    m_clockMinutes = m_clock->hourOfDay() * 60;
    m_nightAmount = SkyClock::light(m_clockMinutes / 60, m_clock->sunTimesToday()).night;
    placeSkyBodies();
    applyTints();
}

void WorldMotion::buildSway(Node& art, const Image& frontImage)
{
    SwayCut cut = SwayCut::cut(frontImage);
    if (cut.pieces.empty()) {
        if (m_log)
            m_log("sway: no plants tall enough in the foreground");
        return;
    }
    TexturePtr atlas = textureOf(std::move(cut.atlas));
    if (atlas->empty()) {
        if (m_log)
            m_log("sway: could not build the atlas");
        return;
    }
    // The front picture loses its plants only once the atlas is known to exist; the early returns
    // above leave it whole, with the plants standing still.
    m_planes.front->setTexture(textureOf(std::move(cut.erased)));
    double atlasWidth = atlas->width();
    double atlasHeight = atlas->height();
    // Image rows count from the top and node positions from the bottom. With a height of 512, top
    // is 511, and a strip whose last row is 500 stands at 11. The atlas rectangle below is flipped
    // the same way.
    double top = frontImage.height - 1;
    for (const SwayCut::Piece& piece : cut.pieces) {
        double w = piece.width();
        double h = piece.height();
        Rect unit { piece.atlasX / atlasWidth, (atlasHeight - piece.atlasY - h) / atlasHeight, w / atlasWidth, h / atlasHeight };
        auto node = std::make_shared<SpriteNode>(Texture::sub(atlas, unit), Size { w, h });
        node->setAnchorPoint({ 0, 0 });
        double baseY = top - piece.maxRow;
        node->setPosition({ double(piece.minX), baseY });
        node->setZPosition(m_planes.front->zPosition());
        art.addChild(node);
        // The wave height is the middle of the strip, and the weight is the mean over its pixels,
        // so a piece must hold at least one pixel.
        m_sway.push_back({ node, double(piece.minX), baseY, top - (piece.minRow + piece.maxRow) / 2.0,
            piece.weightSum / double(piece.pixels), cut.phase(piece), 0 });
    }
    if (m_log)
        m_log(cut.summary());
}

void WorldMotion::showOnly(ShownWindow window)
{
    m_window = window;
    for (SwayPiece& piece : m_sway) {
        Size size = piece.node->size();
        // The box is widened by the farthest sway on both sides, because updateSway skips unseen
        // pieces: one at 100, 10 wide, is tested from 98 to 112.
        piece.unseen = !m_window.meets(piece.baseX - swayReach, piece.baseY, size.width + 2 * swayReach, size.height);
        piece.node->setHidden(piece.unseen);
    }
}

void WorldMotion::updateSway()
{
    for (SwayPiece& piece : m_sway) {
        if (piece.unseen)
            continue;
        // Most pieces keep their offset for several frames: no sine until it may change.
        if (m_time >= piece.reckonedAt && m_time < piece.holdsUntil)
            continue;
        // A weight of 0.6 gives a reach of 1.2, so the strip shifts by at most one whole pixel;
        // below a reach of half a pixel it stays put. Height adds 0.15 radians a pixel, which
        // bends a plant instead of sliding it. holdsFor receives the same reach, angle and speed,
        // so a change to this wave must reach it too.
        double reach = swayReach * piece.weight;
        double angle = swaySpeed * m_time + 0.15 * piece.waveY + piece.phase;
        double value = reach * std::sin(angle);
        int offset = ArtMath::rounded(value);
        piece.reckonedAt = m_time;
        piece.holdsUntil = m_time + SwayHold::holdsFor(value, reach, angle, swaySpeed, m_time);
        if (offset != piece.offset) {
            piece.offset = offset;
            piece.node->setPosition({ piece.baseX + offset, piece.baseY });
        }
    }
}

Image WorldMotion::cloudImage(int width)
{
    double w = width;
    int height = width < 20 ? 10 : width / 2;
    double h = height;
    struct Circle {
        double cx, cy, r;
    };
    // With the height at half the width, the circles span about 0.10 to 0.95 of the width and stay
    // within the height. The slab painted below 0.35 of the height fills the gaps between them.
    const Circle circles[] { { 0.30 * w, 0.40 * h, 0.40 * h }, { 0.55 * w, 0.52 * h, 0.47 * h }, { 0.78 * w, 0.38 * h, 0.34 * h } };
    ArtPainter painter(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double px = x + 0.5;
            double py = y + 0.5;
            bool painted = 0.12 * w < px && px < 0.92 * w && py < 0.35 * h;
            for (const Circle& c : circles)
                painted = painted || (px - c.cx) * (px - c.cx) + (py - c.cy) * (py - c.cy) <= c.r * c.r;
            if (painted)
                painter.fill(x, y, 1, 1, py < 0.3 * h ? cloudShade : cloudLight);
        }
    }
    return std::move(painter).image();
}

void WorldMotion::buildClouds(Node& art)
{
    int visible = 3 + int(m_random.uniformInt(0, 3));
    double slotWidth = artWidth / visible;
    // The first half of the clouds get one slot each, so the sky starts evenly covered; the second
    // half reuse the slots as extras, hidden until the mood turns sad. With 4 visible, slots are
    // 224 wide and cloud 5 is an extra in slot 1.
    for (int i = 0; i < 2 * visible; ++i) {
        int slot = i % visible;
        int width = int(m_random.uniformInt(24, 48));
        auto node = spriteAt(textureOf(cloudImage(width)), cloudsZ);
        art.addChild(node);
        double jitter = m_random.uniform(0, slotWidth);
        bool extra = i >= visible;
        double y = (extra ? 300 : 330) + double(m_random.uniformInt(0, 140));
        double speed = m_random.uniform(2, 6);
        double x = slot * slotWidth + jitter;
        node->setPosition({ double(ArtMath::rounded(x)), y });
        node->setHidden(extra);
        m_clouds.push_back({ node, x, y, speed, node->size().width, extra });
    }
}

void WorldMotion::updateClouds(double dt)
{
    double sad = amount(Mood::sad);
    for (Cloud& cloud : m_clouds) {
        if (cloud.extra) {
            if (sad <= 0) {
                cloud.node->setHidden(true);
                continue;
            }
            cloud.node->setAlpha(sad);
        }
        // The fraction is kept here because a slow cloud moves far less than a pixel a frame. One
        // 30 wide that reaches -30.5 has left the art and comes back at 895.5. Hidden extras skip
        // this and resume where they stopped.
        cloud.x -= cloud.speed * dt;
        if (cloud.x < -cloud.width)
            cloud.x += cloud.width + artWidth;
        // Keeps the cloud's top within the shown rows: with 400.7 rows and a height of 20, it sits
        // no higher than 380. cloud.y is untouched, so the cloud rises again when more rows show.
        const double shownTop = std::floor(m_shownRows) - cloud.node->size().height;
        m_window.place(*cloud.node, { double(ArtMath::rounded(cloud.x)), std::min(cloud.y, shownTop) });
    }
}

void WorldMotion::buildBirds(Node& art)
{
    m_birdFrames = { textureOf(birdImage({ { 0, 2 }, { 4, 2 }, { 1, 1 }, { 3, 1 }, { 2, 0 } })),
        textureOf(birdImage({ { 1, 1 }, { 2, 1 }, { 3, 1 }, { 0, 0 }, { 4, 0 } })) };
    for (int i = 0; i < birdCount; ++i) {
        auto node = spriteAt(m_birdFrames[0], birdsZ);
        node->setHidden(true);
        art.addChild(node);
        // Ranks run 0, 1, 1, 2, 2 and so on: the leader, then pairs, odd birds offset to one side
        // and even ones to the other, forming a V.
        int rank = (i + 1) / 2;
        double dx = 8 * rank + m_random.uniform(0, 3);
        double dy = i % 2 == 1 ? 4 * rank : -4 * rank;
        double flapPhase = m_random.uniform(0, 0.3);
        m_birds.push_back({ node, dx, dy, 0.7 * i, flapPhase, 0 });
    }
}

double WorldMotion::flockInterval()
{
    return amount(Mood::happy) > 0.5 ? m_random.uniform(45, 90) : m_random.uniform(90, 180);
}

void WorldMotion::launchFlock()
{
    m_flockActive = true;
    // updateBirds indexes m_birds by this count, so it must not exceed birdCount.
    m_flockCount = 3 + int(m_random.uniformInt(0, 4));
    if (m_random.coin()) {
        m_flockX = flockLeft;
        m_flockDir = 1;
    } else {
        m_flockX = flockRight;
        m_flockDir = -1;
    }
    m_flockY = m_random.uniform(300, 420);
    // The greatest lag among the birds shown, needed to tell when the last one is out.
    m_flockTrail = 0;
    for (int i = 0; i < birdCount; ++i) {
        Bird& bird = m_birds[std::size_t(i)];
        bool shown = i < m_flockCount;
        bird.node->setHidden(!shown);
        if (shown)
            m_flockTrail = std::max(m_flockTrail, bird.dx);
    }
}

void WorldMotion::updateBirds(double dt)
{
    if (!m_flockActive) {
        m_nextFlock -= dt;
        if (m_nextFlock > 0)
            return;
        // At night the flock is put off by another whole interval, not launched at dawn.
        if (m_nightAmount > 0.5)
            m_nextFlock = flockInterval();
        else
            launchFlock();
        return;
    }
    m_flockX += flockSpeed * m_flockDir * dt;
    for (int i = 0; i < m_flockCount; ++i) {
        Bird& bird = m_birds[std::size_t(i)];
        double bx = m_flockX - bird.dx * m_flockDir;
        double by = bird.dy + m_flockY;
        // The bob follows x, not time: 4 pixels either way, repeating about every 251 pixels.
        Point corner { double(ArtMath::rounded(bx)), double(ArtMath::rounded(by + 4 * std::sin(0.025 * bx + bird.wobble))) };
        if (!m_window.place(*bird.node, corner))
            continue;
        // The parity of the 0.15-second spans passed: phase 0.1 at time 1.0 gives 7, so frame 1.
        // Taken from the time itself, it is right again after a bird was skipped out of view.
        int frame = int(std::uint64_t((bird.flapPhase + m_time) / wingBeat) & 1);
        if (frame != bird.frame) {
            bird.frame = frame;
            bird.node->setTexture(m_birdFrames[std::size_t(frame)]);
        }
    }
    // Flying right with a trail of 26, the leader must pass 932 before the flock ends; only then
    // does the next wait begin.
    double tail = m_flockX - m_flockTrail * m_flockDir;
    bool passed = m_flockDir > 0 ? tail > flockRight : tail < flockLeft;
    if (passed) {
        m_flockActive = false;
        for (Bird& bird : m_birds)
            bird.node->setHidden(true);
        m_nextFlock = flockInterval();
    }
}

}
