/*
 * Draws a sky over a band of a scene and tints the view in front of it. attach hangs the sky and
 * its overlays in the tree, then calls start, which lays out, picks the first weather and runs a
 * long action that calls frame. tick lays out again if the area changed, reads the clock into
 * shared fields such as m_hour, m_night and m_warm, and then places the bodies and tints clouds
 * and view from them. Layout has to come first, because placing uses m_band and m_pixel.
 */
#include "core/World/Sky/Sky.h"

#include "core/Primitives/Noise.h"
#include "core/World/Sky/SkyPictures.h"
#include "platform/runloop/RandomSource.h"
#include "platform/stage/Action.h"
#include "platform/stage/CameraNode.h"
#include "platform/stage/Scene.h"

#include <algorithm>
#include <cmath>

namespace dioravel {

namespace {

// Lower bound of the art pixel: star cells are counted by dividing by it, so it must not reach
// zero.
constexpr double minPixel = 0.01;
constexpr std::size_t maxStarCols = 1600;
constexpr std::size_t maxStarRows = 900;
// About 31 years, so the action that drives frame does not run out in practice.
constexpr double stepActionSeconds = 1e9;
constexpr double secondsPerDay = 86400;
constexpr Color shadowColour { 0.08, 0.1, 0.2, 1 };

// tick dereferences the clock without a check, so a missing one is filled in here. The mood
// callbacks may stay empty, as they are tested at each use.
Sky::Services withDefaults(Sky::Services services)
{
    if (!services.clock)
        services.clock = std::make_shared<LocalSkyClock>();
    return services;
}

void tagEffects(Node& node) { node.userData[std::string(Node::layerKey)] = std::string(Sky::contentLayer); }

// The view a scene or a scene's camera shows, in its own coordinates; none for any other node.
std::optional<Rect> viewOf(const Node& node)
{
    if (node.isScene()) {
        const auto& scene = static_cast<const Scene&>(node);
        // The anchor says where the origin lies in the view: an 800 by 600 scene anchored at 0.5,
        // 0.5 spans -400 ... 400 and -300 ... 300.
        return Rect { -scene.anchorPoint.x * scene.size.width, -scene.anchorPoint.y * scene.size.height,
            scene.size.width, scene.size.height };
    }
    // A camera's origin is the middle of what it shows, whatever the scene's anchor. A camera
    // outside a scene has no view.
    if (dynamic_cast<const CameraNode*>(&node)) {
        if (const Scene* scene = node.scene())
            return Rect { -scene->size.width / 2, -scene->size.height / 2, scene->size.width, scene->size.height };
    }
    return std::nullopt;
}

// Sets a sprite's colour only when it would draw differently, so an unchanged tint damages nothing.
void setColour(SpriteNode& sprite, Color colour)
{
    // Premultiplied values are compared, so two fully transparent colours count as equal.
    if (sprite.color().premultiplied() != colour.premultiplied())
        sprite.setColor(colour);
}

// The pointers are borrowed from the drifts and hold only as long as the sky keeps those nodes.
std::vector<const SpriteNode*> sprites(const auto& drifts)
{
    std::vector<const SpriteNode*> list;
    list.reserve(drifts.size());
    for (const auto& drift : drifts)
        list.push_back(drift.node.get());
    return list;
}

}

// Null when the options disable the sky, with the host left untouched. Without an area source the
// host must be owned by a shared_ptr, as shared_from_this needs one.
std::shared_ptr<Sky> Sky::attach(Node& host, Options options, Services services)
{
    if (!options.enabled)
        return nullptr;
    AreaSource area = std::move(options.area);
    if (!area) {
        // Weak, because the host holds the sky as a child: a strong pointer inside the sky's area
        // source would keep both alive for good.
        std::weak_ptr<Node> weakHost = host.shared_from_this();
        area = [weakHost, pixel = options.pixel] {
            auto host = weakHost.lock();
            // A host that is gone or is no view gives an empty band, which relayout turns into
            // zero star cells.
            std::optional<Rect> view = host ? viewOf(*host) : std::nullopt;
            return Area { view.value_or(Rect {}), pixel };
        };
    }
    auto sky = std::make_shared<Sky>(options.parts, std::move(area), options.world, options.pixel, std::move(services),
        std::move(options.cloudArt));
    sky->m_camera = options.camera;
    sky->m_tintStrength = options.tintStrength;
    sky->m_fog = options.fog.value_or(0);
    sky->applyFog();
    sky->setZPosition(options.z);
    sky->m_overlay->setZPosition(options.overlayZ);
    tagEffects(*sky);
    tagEffects(*sky->m_overlay);
    tagEffects(*sky->m_worldOverlay);
    host.addChild(sky);
    host.addChild(sky->m_overlay);
    // Shadows and fog on a world lie in the scene; a world given without a camera is the host's.
    if (options.camera || options.world) {
        Node& holder = options.camera ? *options.camera : host;
        sky->m_worldOverlay->setZPosition(options.overlayZ);
        // A holder that belongs to no scene carries the overlay itself.
        if (Scene* scene = holder.scene())
            scene->addChild(sky->m_worldOverlay);
        else
            holder.addChild(sky->m_worldOverlay);
    }
    // Comes last: the first layout asks the parent for the view to cover, and the first tick reads
    // the tint strength set above.
    sky->start();
    return sky;
}

// Members initialise in the order the class declares them, not in the order of this list, so
// m_services must stay declared ahead of m_random, and m_random ahead of m_shootingStars and
// m_baseClouds, which draw from it.
Sky::Sky(std::uint32_t parts, AreaSource area, std::optional<Rect> world, double pixel, Services services,
    std::vector<CloudArt> cloudArt)
    : m_parts(parts)
    , m_area(std::move(area))
    , m_world(world)
    , m_services(withDefaults(std::move(services)))
    , m_random(RandomSource::given(m_services.random))
    , m_pixel(pixel)
    // Draws only for the parts it shows (the first countdown, then the clear-weather clouds), so a
    // sky of tint and shadows leaves its scene's draws as they were.
    , m_shootingStars(has(shootingStars) ? std::optional<SkyDrifts::ShootingStars>(std::in_place, m_random) : std::nullopt)
    , m_cloudArt(std::move(cloudArt))
    , m_tintNode(std::make_shared<SpriteNode>(Color::white(), Size { 4, 4 }))
    , m_veil(std::make_shared<SpriteNode>(Color::white(), Size { 4, 4 }))
    , m_baseClouds(has(clouds) ? 3 + int(m_random.uniformInt(0, 1)) : 3)
{
    build();
}

// Adds nodes only for the parts asked for; later steps test has() again or loop over lists that
// stay empty. From back to front the z positions are stars 0, twinkle layer 0.1, shooting star
// 0.2, moon and sun 0.3, clouds 0.5 ... 0.6.
void Sky::build()
{
    if (has(stars)) {
        // Anchored at its origin corner, so relayout can place it at the band's own x and y.
        m_starField->setAnchorPoint({ 0, 0 });
        m_starField->setZPosition(0);
        m_starField->setBlendMode(BlendMode::add);
        addChild(m_starField);
    }
    if (has(twinkles))
        buildTwinkles();
    if (has(shootingStars)) {
        m_shooter->setTexture(SkyPictures::shootingStar());
        m_shooter->setSize(m_shooter->texture()->size());
        m_shooter->setZPosition(0.2);
        m_shooter->setBlendMode(BlendMode::add);
        m_shooter->setAlpha(0);
        addChild(m_shooter);
    }
    if (has(moon)) {
        m_moon->setZPosition(0.3);
        addChild(m_moon);
    }
    if (has(sun)) {
        m_sun->setTexture(SkyPictures::sun());
        m_sun->setSize(m_sun->texture()->size());
        m_sun->setZPosition(0.3);
        addChild(m_sun);
    }
    if (has(clouds))
        buildClouds();
    if (has(worldShadows))
        buildShadows();
    if (has(tint)) {
        // The veil lies under the tint, so the multiplied tint colours the veil too.
        m_veil->setZPosition(1);
        m_veil->setHidden(true);
        m_overlay->addChild(m_veil);
        m_tintNode->setZPosition(2);
        m_tintNode->setBlendMode(BlendMode::multiply);
        m_tintNode->setHidden(true);
        m_overlay->addChild(m_tintNode);
    }
}

// Gives each twinkle its own endless loop of fades; its size and place come later from relayout.
void Sky::buildTwinkles()
{
    constexpr double stagger = 0.37;
    constexpr double faded = 0.15;
    m_twinkleLayer->setZPosition(0.1);
    addChild(m_twinkleLayer);
    for (int i = 0; i < twinkleCount; ++i) {
        auto twinkle = std::make_shared<SpriteNode>(SkyPictures::twinkle());
        twinkle->setZPosition(0.1);
        twinkle->setBlendMode(BlendMode::add);
        twinkle->setAlpha(0);
        double rise = m_random.uniform(0.5, 1.1);
        double fall = m_random.uniform(0.8, 1.6);
        double rest = m_random.uniform(0.5, 3.0);
        // The first wait stands outside the loop and grows with the index, so the twinkles do not
        // pulse together: number 3 starts after 1.11 seconds. Later rounds drift apart by their
        // random times.
        twinkle->run(Action::sequence({ Action::wait(stagger * i),
            Action::repeatForever(Action::sequence(
                { Action::fadeAlphaTo(1, rise), Action::fadeAlphaTo(faded, fall), Action::wait(rest) })) }));
        m_twinkleLayer->addChild(twinkle);
        m_twinkles.push_back(std::move(twinkle));
    }
}

void Sky::buildClouds()
{
    const std::vector<TexturePtr>& drawn = SkyPictures::clouds();
    for (int slot = 0; slot < cloudSlots; ++slot) {
        // A world's own pictures win over the drawn ones. Picture 0 is only the start: tintClouds
        // swaps it when the phase changes.
        const TexturePtr& texture = m_cloudArt.empty() ? drawn[std::size_t(slot % int(drawn.size()))]
                                                       : m_cloudArt[std::size_t(slot) % m_cloudArt.size()][0];
        // Cycles through 0, 1/3, 2/3 and 1 over each four slots.
        double depth = (slot % 4) / 3.0;
        auto sprite = std::make_shared<SpriteNode>(texture);
        sprite->setZPosition(0.5 + 0.1 * depth);
        sprite->setColorBlendFactor(0);
        sprite->setHidden(true);
        addChild(sprite);
        double x = m_random.uniform(0, 1);
        // A greater depth lowers the cloud and narrows its range: depth 0 gives 0.72 ... 0.9,
        // depth 1/3 gives 0.63 ... 0.75, and depth 1 gives exactly 0.45.
        double y = 0.45 + 0.45 * (1 - depth) * m_random.uniform(0.6, 1.0);
        m_clouds.push_back({ std::move(sprite), x, y, 1.2 + 4.5 * depth, depth, double(texture->width()) });
    }
}

void Sky::buildShadows()
{
    const std::vector<TexturePtr>& art = SkyPictures::cloudShadows();
    // Counted once, with the pixel given at construction. A later relayout rescales the shadows
    // but does not change their number.
    int count = SkyLook::driftCount(m_world, m_pixel, { 120, 64 }, 0.22, 5);
    // Shadows on a given world hang in the world overlay; without one they lie over the view.
    Node& parent = m_world ? *m_worldOverlay : *m_overlay;
    for (int i = 0; i < count; ++i) {
        const TexturePtr& texture = art[std::size_t(i) % art.size()];
        auto sprite = std::make_shared<SpriteNode>(texture);
        sprite->setZPosition(0);
        sprite->setColor(shadowColour);
        sprite->setColorBlendFactor(1);
        parent.addChild(sprite);
        // Places are hashed from the index instead of drawn from m_random, so shadows leave the
        // random sequence alone. The fourth value runs from 8 to 15 in steps of 1.75 and repeats
        // after five shadows.
        m_shadows.push_back({ std::move(sprite), Noise::hash(i, 1, 611), Noise::hash(i, 2, 613), 8 + 1.75 * (i % 5), 1,
            double(texture->width()) });
    }
}

void Sky::start()
{
    relayout();
    std::optional<ChatMood> mood = weatherMood();
    // News is asked for only when the weather gives no mood, because asking can use it up: a
    // function from ChatMoodFeed::newsOf reports each change once. With neither, m_target keeps
    // its initial value.
    if (!mood)
        mood = moodNews();
    if (mood)
        m_target = SkyConditions::of(*mood);
    // Taken over outright, so the first tick already paints the target weather.
    m_conditions = m_target;
    tick(true);
    // The sky itself holds this action, so a strong pointer in it would be a cycle that never
    // frees the sky.
    std::weak_ptr<Sky> weakSky = std::static_pointer_cast<Sky>(shared_from_this());
    run(Action::customAction(stepActionSeconds,
            [weakSky](Node&, double elapsed) {
                if (auto sky = weakSky.lock())
                    sky->frame(elapsed);
            }),
        stepKey);
}

// None when no weather service was given or it has no mood, which lets start turn to moodNews.
std::optional<ChatMood> Sky::weatherMood() const
{
    return m_services.weatherMood ? m_services.weatherMood() : std::nullopt;
}

std::optional<ChatMood> Sky::moodNews() const { return m_services.moodNews ? m_services.moodNews() : std::nullopt; }

// The rectangle that tint and veil must fill: the parent's view if it is a scene or a camera, else
// the band. An empty view falls back to the band as well.
Rect Sky::coverFor(Rect band) const
{
    const Node* host = parent();
    Rect view = host ? viewOf(*host).value_or(Rect {}) : band;
    return view.isEmpty() ? band : view;
}

// Recomputes what depends on the band or the art pixel. The three fields are stored first because
// everything below reads them, and tick later compares against them to see whether a new layout is
// due.
void Sky::relayout()
{
    Area area = m_area();
    m_band = area.band;
    m_pixel = std::max(area.pixel, minPixel);
    m_cover = coverFor(m_band);

    if (has(stars)) {
        // Ceilings of at most the caps: the casts cannot overflow.
        auto cells = [this](double length, std::size_t cap) {
            double n = std::ceil(length / m_pixel);
            // The comparison also sends NaN to zero cells. A band 1000 wide with a pixel of 3
            // gives 334 columns.
            return n > 0 ? std::size_t(std::min(n, double(cap))) : std::size_t(0);
        };
        std::size_t cols = cells(m_band.width, maxStarCols);
        std::size_t rows = cells(m_band.height, maxStarRows);
        Size fieldSize { double(cols), double(rows) };
        // The star picture depends on the cell counts, not on position, so a band that merely
        // moves keeps its texture.
        if (cols >= 1 && rows >= 1 && fieldSize != m_starFieldSize) {
            m_starFieldSize = fieldSize;
            paintStars();
        }
        // Sized in whole cells, which keeps them square and may overhang the band: 334 columns at
        // 3 span 1002 over a width of 1000.
        m_starField->setSize({ double(cols) * m_pixel, double(rows) * m_pixel });
        m_starField->setPosition({ m_band.x, m_band.y });
    }
    for (std::size_t i = 0; i < m_twinkles.size(); ++i) {
        SpriteNode& twinkle = *m_twinkles[i];
        Size art = twinkle.texture() ? twinkle.texture()->size() : Size { 3, 3 };
        twinkle.setSize({ art.width * m_pixel, art.height * m_pixel });
        // Hashed from the index, so each twinkle keeps its relative place through every layout.
        // Hashes of 0 ... 1 map to 0.04 ... 0.96 of the width and 0.35 ... 0.97 of the height.
        double fx = Noise::hash(std::int64_t(i), 3, 501);
        double fy = Noise::hash(std::int64_t(i), 7, 503);
        twinkle.setPosition(SkyDrifts::snap({ m_band.x + (0.04 + 0.92 * fx) * m_band.width,
                                                m_band.y + (0.35 + 0.62 * fy) * m_band.height },
            m_band, m_pixel));
    }
    for (SpriteNode* body : { m_shooter.get(), m_sun.get(), m_moon.get() }) {
        // Keeps a mirrored moon mirrored.
        body->setXScale(std::copysign(m_pixel, body->xScale()));
        body->setYScale(m_pixel);
    }
    for (Drift& cloud : m_clouds)
        cloud.node->setScale(m_pixel);
    for (auto* drifts : { &m_shadows, &m_fogBanks })
        for (Drift& drift : *drifts)
            drift.node->setScale(driftScale * m_pixel);
    for (SpriteNode* cover : { m_tintNode.get(), m_veil.get() }) {
        // Centred and 4 larger than the cover, so 2 stick out at each edge and rounding leaves no
        // bare rim.
        cover->setSize({ m_cover.width + 4, m_cover.height + 4 });
        cover->setPosition({ m_cover.midX(), m_cover.midY() });
    }
}

// Refreshes what follows the time of day and the weather. The steps build on each other: layout,
// then the day's sun times and moon picture, then the light, then the three painters that read all
// of these. With force it lays out even if nothing moved.
void Sky::tick(bool force)
{
    m_tickTimer = tickSeconds;
    // The pixel is compared after the same clamp that relayout applies; unclamped, one below 0.01
    // would look changed at each tick.
    Area area = m_area();
    // A parent that is no view (the side view's art) is covered by the band: no layout each tick.
    if (force || area.band != m_band || std::max(area.pixel, minPixel) != m_pixel || coverFor(area.band) != m_cover)
        relayout();

    const SkyClock& clock = *m_services.clock;
    double seconds = clock.secondsSince1970();
    // Casting a non-finite value to an integer below would be undefined.
    if (!std::isfinite(seconds))
        seconds = 0;
    // Whole days since 1970: second 86399 is still day 0 and 86400 is day 1. floor puts times
    // before 1970 in negative days instead of rounding them toward 0.
    auto day = static_cast<long long>(std::floor(seconds / secondsPerDay));
    if (day != m_dayStamp) {
        m_dayStamp = day;
        m_sunTimes = clock.sunTimesToday();
        updateMoonTexture(seconds);
    }
    m_hour = clock.hourNow();
    SkyLight light = SkyClock::light(m_hour, m_sunTimes);
    m_night = light.night;
    m_warm = light.warm;
    m_sunlight = SkyLook::sunlight(m_hour, m_sunTimes);

    placeBodies();
    tintClouds();
    tintView();
}

void Sky::placeBodies()
{
    if (has(sun)) {
        double t = SkyLook::sunArc(m_hour, m_sunTimes);
        m_sun->setHidden(!SkyLook::onArc(t));
        m_sun->setPosition(SkyLook::arcPoint(t, m_band, m_pixel));
        m_sun->setAlpha(SkyLook::sunAlpha(m_conditions.overcast));
    }
    if (has(moon)) {
        double t = SkyLook::moonArc(m_hour, m_sunTimes);
        // m_phaseIndex is what updateMoonTexture left when the day number last changed, so tick
        // must run that first.
        m_moon->setHidden(!(SkyLook::onArc(t) && m_phaseIndex != 0 && m_night >= SkyLook::moonShownFrom));
        m_moon->setPosition(SkyLook::arcPoint(t, m_band, m_pixel));
        m_moon->setAlpha(SkyLook::moonAlpha(m_night, m_conditions.overcast));
    }
    // Has to follow the moon's block, since it reads the hidden flag and position set there.
    hideStarsBehindMoon();
    double starAlpha = SkyLook::starAlpha(m_night, m_conditions.overcast);
    bool starsShown = starAlpha >= SkyLook::starsShownFrom;
    if (has(stars)) {
        m_starField->setAlpha(starAlpha);
        m_starField->setHidden(!starsShown);
    }
    if (has(twinkles)) {
        m_twinkleLayer->setAlpha(starAlpha);
        m_twinkleLayer->setHidden(!starsShown);
        // The twinkles' actions rest while nobody can see them.
        m_twinkleLayer->speed = starsShown ? 1 : 0;
    }
}

// Asks for one texel per star cell; the node's size, set in relayout, stretches it to the art
// pixel. Needed again whenever the field size or the hole changes.
void Sky::paintStars()
{
    m_starField->setTexture(SkyPictures::stars(int(m_starFieldSize.width), int(m_starFieldSize.height), m_starHole));
}

// Cuts a hole in the star picture where the moon stands and hides the twinkles that fall behind
// it.
void Sky::hideStarsBehindMoon()
{
    // The moon's dark part is faint earthshine: whatever lies behind it shows through.
    const bool covering = has(moon) && !m_moon->isHidden() && m_moon->texture();
    // In art pixels: the moon's size is its texture's, and m_pixel is applied separately as its
    // scale.
    const double radius = covering ? std::max(m_moon->size().width, m_moon->size().height) / 2 : 0;
    if (has(stars) && m_starFieldSize.width >= 1) {
        std::optional<SkyTextures::StarHole> hole;
        if (covering) {
            // Converts the moon's position to star cells, with rows counted from the top. With the
            // band at 0, 0, a pixel of 2 and 300 rows, a moon at 100, 500 lies at column 50 and
            // row 300 - 250 = 50.
            hole = SkyTextures::StarHole { (m_moon->position().x - m_band.x) / m_pixel,
                m_starFieldSize.height - (m_moon->position().y - m_band.y) / m_pixel, radius };
        }
        // Repaints only when the hole moved, appeared or went; a moon that sets clears it and
        // brings the full field back.
        if (hole != m_starHole) {
            m_starHole = hole;
            paintStars();
        }
    }
    for (const auto& twinkle : m_twinkles) {
        // A twinkle's arms reach a pixel and a half from its centre.
        bool behind = covering && std::hypot(twinkle->position().x - m_moon->position().x, twinkle->position().y - m_moon->position().y) <= (radius + 1.5) * m_pixel;
        if (twinkle->isHidden() != behind)
            twinkle->setHidden(behind);
    }
}

void Sky::updateMoonTexture(double secondsSince1970)
{
    if (!has(moon))
        return;
    double phase = SkyLook::moonPhase(secondsSince1970);
    m_phaseIndex = SkyLook::moonPhaseIndex(phase);
    TexturePtr moonTexture = SkyPictures::moon(phase);
    m_moon->setTexture(moonTexture);
    m_moon->setSize(moonTexture->size());
}

void Sky::tintClouds()
{
    // Without a world's own pictures, the drawn clouds are filled wholly with one colour and no
    // phase matters.
    if (m_cloudArt.empty()) {
        Color colour = SkyLook::cloudColour(true, m_night, m_warm, m_conditions);
        for (Drift& cloud : m_clouds) {
            setColour(*cloud.node, colour);
            cloud.node->setColorBlendFactor(1);
        }
        return;
    }
    // A world's own pictures are painted for the time of day; the weather greys them, mixing
    // toward its grey rather than filling them with one colour.
    int phase = SkyLook::cloudPhase(m_night, m_warm);
    // Hidden slots get the new picture too, so one that is shown later already matches the time of
    // day.
    if (phase != m_cloudPhase) {
        m_cloudPhase = phase;
        for (std::size_t slot = 0; slot < m_clouds.size(); ++slot) {
            SpriteNode& node = *m_clouds[slot].node;
            // The same mapping from slot to art as in buildClouds, so a cloud keeps its own set of
            // pictures through the phases.
            node.setTexture(m_cloudArt[slot % m_cloudArt.size()][std::size_t(phase)]);
            node.setSize(node.texture()->size());
        }
    }
    Color grey = SkyLook::cloudColour(false, m_night, m_warm, m_conditions);
    double greying = SkyLook::cloudGreying(m_conditions);
    for (Drift& cloud : m_clouds) {
        setColour(*cloud.node, grey);
        if (cloud.node->colorBlendFactor() != greying)
            cloud.node->setColorBlendFactor(greying);
    }
}

// Works from the light and conditions that tick stored. Below its threshold a node is hidden
// outright rather than drawn almost invisible.
void Sky::tintView()
{
    if (has(tint)) {
        std::optional<Color> colour = SkyLook::tint(m_night, m_warm, m_conditions, m_tintStrength);
        m_tintNode->setHidden(!colour);
        if (colour)
            setColour(*m_tintNode, *colour);
        double veil = SkyLook::veilAlpha(m_night, m_conditions.pale);
        m_veil->setHidden(veil < SkyLook::veilShownFrom);
        m_veil->setAlpha(veil);
    }
    // Outside the tint check because shadows are a part of their own; without them the list is
    // empty.
    double shadow = SkyLook::shadowAlpha(m_night, m_conditions.overcast);
    for (Drift& drift : m_shadows) {
        drift.node->setHidden(shadow < SkyLook::shadowsShownFrom);
        drift.node->setAlpha(shadow);
    }
}

// These three build a new list at each call, hidden sprites included.
std::vector<const SpriteNode*> Sky::cloudSprites() const { return sprites(m_clouds); }
std::vector<const SpriteNode*> Sky::shadowSprites() const { return sprites(m_shadows); }
std::vector<const SpriteNode*> Sky::fogBankSprites() const { return sprites(m_fogBanks); }

}
