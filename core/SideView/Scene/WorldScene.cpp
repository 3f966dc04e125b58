#include "core/SideView/Scene/WorldScene.h"

#include "core/SideView/Ambience/WorldAmbience.h"
#include "core/SideView/ArtMath.h"
#include "core/SideView/Avatar.h"
#include "core/SideView/MoodReaction.h"
#include "core/SideView/Scene/FoliageSway.h"
#include "core/SideView/Scene/PlaneStrips.h"
#include "core/SideView/Scene/WorldMotion.h"
#include "core/World/ChatMoodFeed.h"
#include "core/World/Sky/Sky.h"
#include "platform/base/Log.h"
#include "platform/runloop/RandomSource.h"
#include "platform/stage/ShapeNode.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace dioravel {

namespace {

constexpr double walkInset = 32;
// The planes' depths.
constexpr double skyPlaneZ = 0;
constexpr double farPlaneZ = 1;
constexpr double groundPlaneZ = 2;
constexpr double shadowZ = 3;
constexpr double avatarZ = 4;
constexpr double frontPlaneZ = 5;
// The upper 55 % of the art, where the shared sky may draw.
constexpr Rect skyBand { 0, 230.4, 896, 281.6 };
constexpr double swayAmplitude = 1;
// The foliage sway steps ten times a second instead of every frame: its shifts are whole pixels
// that change a few times a second each, and a step draws what changed since the last one at once.
constexpr double swaySteps = 10;
constexpr Color connectorLine { 30 / 255.0, 58 / 255.0, 138 / 255.0, 1 };
constexpr Color surfaceLine { 1, 59 / 255.0, 48 / 255.0, 1 };

Color backgroundOf(RGBA top)
{
    return { top.r / 255.0, top.g / 255.0, top.b / 255.0, 1 };
}

// A plane that is missing or broken shows as clear art rather than ending the program.
WorldPlanes completed(WorldPlanes world)
{
    for (SharedImage* plane : { &world.sky, &world.far, &world.ground, &world.front }) {
        if (!*plane || !(*plane)->consistent() || (*plane)->empty())
            *plane = std::make_shared<const Image>(Image::blank(int(WorldScene::artWidth), int(WorldScene::artHeight)));
    }
    return world;
}

Size sceneSizeFor(Size viewSize, double backing, int pixelScale)
{
    return { viewSize.width * backing / pixelScale, viewSize.height * backing / pixelScale };
}

}

int WorldScene::pixelScaleFor(const ScreenGeometry& screen)
{
    double byHeight = std::ceil(screen.frame.height * screen.backing / artHeight);
    double byWidth = std::ceil(screen.frame.width * screen.backing / artWidth);
    return clampToInt(std::max(byHeight, byWidth), 1, 64);
}

std::shared_ptr<WorldScene> WorldScene::make(const ScreenGeometry& screen, Size viewSize, WorldPlanes world,
    AvatarSet avatarSet, WorldSceneSettings settings)
{
    return std::make_shared<WorldScene>(screen, viewSize, std::move(world), std::move(avatarSet), std::move(settings));
}

WorldScene::WorldScene(const ScreenGeometry& screen, Size viewSize, WorldPlanes world, AvatarSet avatarSet,
    WorldSceneSettings settings)
    : Scene(sceneSizeFor(viewSize, screen.backing, pixelScaleFor(screen)))
    , m_screen(screen)
    , m_pixelScale(pixelScaleFor(screen))
    , m_settings(std::move(settings))
    , m_ownRandom(m_settings.random ? nullptr : RandomSource::makeSystem())
    , m_random(m_settings.random ? *m_settings.random : *m_ownRandom)
    , m_clock(m_settings.clock ? m_settings.clock : std::make_shared<LocalSkyClock>())
    , m_world(completed(std::move(world)))
    , m_ground(*m_world.ground)
    , m_art(std::make_shared<Node>())
    , m_behaviour(m_ground, m_world.village, MoodReaction::of(m_settings.mood), m_random, debugLog())
    , m_avatarSet(std::move(avatarSet))
{
    anchorPoint = { 0.5, 0 };
    backgroundColor = backgroundOf(m_world.skyTop);
    buildWorld();
}

WorldScene::~WorldScene() = default;

Log::Sink WorldScene::debugLog() const
{
    return m_settings.debugLog;
}

void WorldScene::say(std::string_view line) const
{
    if (m_settings.debugLog)
        m_settings.debugLog(line);
}

double WorldScene::walkMinX() const
{
    double left = (m_screen.visibleFrame.minX() - m_screen.frame.midX()) * m_screen.backing / m_pixelScale;
    return std::max(walkInset, left + artWidth / 2 + walkInset);
}

double WorldScene::walkMaxX() const
{
    double right = (m_screen.visibleFrame.maxX() - m_screen.frame.midX()) * m_screen.backing / m_pixelScale;
    return std::min(artWidth - walkInset, right + artWidth / 2 - walkInset);
}

std::shared_ptr<SpriteNode> WorldScene::addPlane(const SharedImage& image, double z)
{
    auto sprite = std::make_shared<SpriteNode>(Texture::make(*image), Size { artWidth, artHeight });
    sprite->setAnchorPoint({ 0, 0 });
    sprite->setZPosition(z);
    m_art->addChild(sprite);
    return sprite;
}

void WorldScene::buildWorld()
{
    m_art->setPosition({ -artWidth / 2, 0 });
    addChild(m_art);

    auto sky = addPlane(m_world.sky, skyPlaneZ);
    auto far = addPlane(m_world.far, farPlaneZ);
    auto groundPlane = addPlane(m_world.ground, groundPlaneZ);
    auto front = addPlane(m_world.front, frontPlaneZ);
    // Under the ground plane lie the sky, its bodies, the clouds, the birds and the far plane,
    // which change a few pixels at a time: kept composited on their own, so that what changes
    // above them is drawn again over one kept copy instead of over each plane. The swaying ground
    // is kept over them, so that the avatar, the particles and the front plane's pieces are drawn
    // over a copy of it rather than over its sway's output.
    keptBelowDepths = { groundPlaneZ, shadowZ };
    TexturePtr frontTexture = front->texture();

    m_motion = std::make_unique<WorldMotion>(*m_art, WorldMotion::Planes { sky, far, groundPlane, front }, *m_world.front,
        m_ground, m_world.village, m_settings.mood, m_clock, m_random, debugLog());
    // The art stands on the screen's bottom edge; a screen less tall than the art cuts its top.
    m_motion->showRowsUpTo(m_screen.frame.height * m_screen.backing / m_pixelScale);

    Sky::Options skyOptions;
    skyOptions.enabled = m_settings.skyEnabled;
    skyOptions.parts = Sky::twinkles | Sky::shootingStars;
    skyOptions.z = 0.22;
    skyOptions.area = [] { return Sky::Area { skyBand, 1 }; };
    Sky::Services skyServices { .clock = m_clock, .random = &m_random };
    if (m_settings.moodFile)
        skyServices.moodNews = ChatMoodFeed::newsOf(*m_settings.moodFile);
    m_sky = Sky::attach(*m_art, std::move(skyOptions), std::move(skyServices));

    if (m_world.ambience)
        m_ambienceSpots = Ambience(*m_world.ambience);
    else if (m_world.generated)
        m_ambienceSpots = Ambience::detect(*m_world.ground, *m_world.front, m_world.description);
    auto clock = m_clock;
    WorldAmbience::Reading night = [clock] { return SkyClock::light(clock->hourOfDay(), clock->sunTimesToday()).night; };
    WorldAmbience::Reading density = m_settings.ambienceDensity;
    if (!density)
        density = [] { return Ambience::density(); };
    m_ambience = std::make_unique<WorldAmbience>(*m_art, far, m_ground, m_ambienceSpots, m_world.libraryRoot,
        std::move(night), m_random, debugLog(), std::move(density));
    m_motion->bakeStillPlanes();
    ShownWindow shown = ShownWindow::of(size, artWidth);
    m_motion->showOnly(shown);
    m_ambience->showOnly(shown);
    // The far plane drifts a pixel now and then over the sky.
    m_farStrips = std::make_unique<PlaneStrips>(far, shown);

    attachFoliageSway(*groundPlane, *front, front->texture() != frontTexture, shown);

    m_avatar = std::make_unique<Avatar>(m_ground, walkMinX(), walkMaxX(), m_avatarSet,
        MoodReaction::of(m_settings.mood), m_random);
    if (m_settings.debugLog) {
        m_avatar->log = debugLog();
        say(std::to_string(m_ground.surfaces().size()) + " surfaces, spawn surface="
            + std::to_string(m_ground.index(m_ground.spawnSurface())) + " x=" + std::to_string(m_ground.spawnX()));
    }
    m_avatar->shadow->setZPosition(shadowZ);
    m_avatar->node->setZPosition(avatarZ);
    m_art->addChild(m_avatar->shadow);
    m_art->addChild(m_avatar->node);
    m_motion->setAvatar(m_avatar.get());

    if (m_settings.debugLog)
        addSurfaceLines();
}

void WorldScene::attachFoliageSway(SpriteNode& ground, SpriteNode& front, bool frontTaken, const ShownWindow& shown)
{
    auto swayOn = [this, &shown](SpriteNode& sprite, const SharedImage& painted, const Image& picture) {
        Image mask = painted ? *painted : FoliageSway::autoMask(picture);
        mask = Ambience::addLowPlants(mask, picture, m_ambienceSpots.flowers);
        // What the screen never shows is left still, rather than worked out and drawn again each
        // step. The planes stand at the art's bottom-left corner.
        if (mask.width == int(artWidth) && mask.height == int(artHeight)) {
            for (int row = 0; row < mask.height; ++row) {
                for (int x = 0; x < mask.width; ++x) {
                    if (!shown.meets(x, artHeight - 1 - row, 1, 1))
                        mask.pixel(x, row)[0] = 0;
                }
            }
        }
        // The planes are 896 x 512 pictures drawn one texel per art pixel: still rows go through
        // the effect too, so that a row starting or stopping to move changes only where it moved.
        auto sway = FoliageSway::attach(sprite, FoliageSway::texture(mask), swayAmplitude, std::nullopt,
            FoliageSway::StillRows::throughEffect);
        sprite.setEffect(FoliageSway::stepped(sway, swaySteps));
        m_swaySprites.push_back(std::static_pointer_cast<SpriteNode>(sprite.shared_from_this()));
    };
    swayOn(ground, m_world.swayGround, *m_world.ground);
    if (frontTaken)
        say("foliage sway: front plane already swayed by WorldMotion");
    else
        swayOn(front, m_world.swayFront, *m_world.front);
}

void WorldScene::addSurfaceLines()
{
    for (const auto& surface : m_ground.surfaces()) {
        int k = surface.startX;
        while (k <= surface.lastX()) {
            bool connector = surface.isConnector(k);
            int j = k;
            while (j < surface.lastX() && surface.isConnector(j + 1) == connector)
                ++j;
            std::vector<Point> points { { double(k), double(surface.height(k)) } };
            for (int c = k; c <= j; ++c) {
                points.push_back({ double(c), double(surface.height(c)) });
                points.push_back({ double(c + 1), double(surface.height(c)) });
            }
            auto line = ShapeNode::polyline(std::move(points));
            line->setStrokeColor(connector ? connectorLine : surfaceLine);
            line->setLineWidth(1);
            line->setZPosition(6);
            m_art->addChild(line);
            k = j + 1;
        }
    }
}

CursorSample WorldScene::pollCursor(double dt)
{
    if (!m_settings.pointer) {
        m_lastCursorArt.reset();
        return {};
    }
    Point m = m_settings.pointer();
    const Rect& frame = m_screen.frame;
    bool inside = m.x >= frame.minX() && m.x < frame.maxX() && m.y >= frame.minY() && m.y < frame.maxY();
    double x = (m.x - frame.midX()) * m_screen.backing / m_pixelScale + artWidth / 2;
    double y = (m.y - frame.minY()) * m_screen.backing / m_pixelScale;
    double speed = 0;
    if (m_lastCursorArt && dt > 0)
        speed = std::hypot(x - m_lastCursorArt->x, y - m_lastCursorArt->y) / dt;
    if (inside)
        m_lastCursorArt = Point { x, y };
    else
        m_lastCursorArt.reset();
    bool low = (m.y - frame.minY()) / frame.height < 0.3;
    return { inside, low, x, y, speed };
}

void WorldScene::update(double time)
{
    double dt = 0;
    if (std::isfinite(time)) {
        if (m_lastTime)
            dt = std::clamp(time - *m_lastTime, 0.0, maxFrameTime);
        m_lastTime = time;
    }

    m_motion->update(dt);
    m_ambience->update(dt);
    m_farStrips->sync();
    for (const auto& sprite : m_swaySprites)
        FoliageSway::syncTint(*sprite);

    if (m_errandActive) {
        wantedFramesPerSecond = 0;
        return;
    }

    m_behaviour.observe(pollCursor(dt), *m_avatar, dt);
    m_accumulator += dt;
    while (m_accumulator >= fixedStep) {
        m_behaviour.step(fixedStep, *m_avatar);
        m_avatar->step(fixedStep);
        m_accumulator -= fixedStep;
    }
    m_avatar->wind = std::sin((m_avatar->y + m_avatarSet.bodyHeight * 0.5) * 0.15 + m_motion->time() * 1.2);
    m_avatar->apply(dt);
    wantedFramesPerSecond = movesFast() ? 0 : calmFramesPerSecond;
}

bool WorldScene::movesFast() const
{
    return m_settings.mood != Mood::calm || m_errandActive || !m_avatar->isStanding() || m_motion->flockActive()
        || (m_sky && m_sky->shooter().hasActions());
}

Point WorldScene::avatarScreenPoint() const
{
    double scale = artScale();
    return { m_screen.frame.midX() + (ArtMath::rounded(m_avatar->x) - artWidth / 2) * scale,
        m_screen.frame.minY() + ArtMath::rounded(m_avatar->y) * scale };
}

void WorldScene::beginErrand()
{
    m_errandActive = true;
    m_accumulator = 0;
    m_avatar->node->setAlpha(0);
    m_avatar->shadow->setHidden(true);
}

void WorldScene::endErrand()
{
    m_errandActive = false;
    m_avatar->node->setAlpha(1);
    m_avatar->targetVX = 0;
    m_behaviour.begin(Behaviour::State::idle, *m_avatar);
    m_avatar->apply(0);
}

ErrandSnapshot WorldScene::snapshot(const Rect& screenRect) const
{
    return lastFrameOr(screenRect, backgroundColor);
}

}
