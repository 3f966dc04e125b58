/*
 * Builds the top-down scene and presents it. prepare() does the work in a fixed order: ground,
 * props, walk grid, avatar, particles, weather, then camera and sky. didMove() prepares the scene
 * if that has not happened yet, then starts what belongs to a shown scene. Art for custom props
 * may arrive at any moment: it is shown at once during preparation or after presentation, and
 * otherwise waits in m_heldArt until didMove().
 */
#include "core/HalfWorld/Scene/HalfWorldScene.h"

#include "core/HalfWorld/Baked/LoadedBakedWorld.h"
#include "core/HalfWorld/Foundation/PaintContext.h"
#include "core/HalfWorld/Ground/GroundRenderer.h"
#include "core/HalfWorld/Library/CustomPropStore.h"
#include "core/HalfWorld/PostEffect/PostFX.h"
#include "core/HalfWorld/PostEffect/PostFXShader.h"
#include "core/HalfWorld/Scene/AvatarLight.h"
#include "core/HalfWorld/Scene/SceneNodes.h"
#include "core/HalfWorld/Scene/ScenePlugins.h"
#include "core/HalfWorld/Scene/WorldProps.h"
#include "platform/runloop/RandomSource.h"

#include <chrono>
#include <cstdio>
#include <utility>

namespace dioravel {

namespace {

// Props take their foot's y as depth, so the ground lies far below that range and the overlay and
// labels far above it.
constexpr double groundZ = -10000;
constexpr double labelZ = 30000;
constexpr double skyOverlayZ = 20900;
constexpr double labelFontSize = 10;
constexpr Color labelColour { 0.98, 0.96, 0.86, 1 };

using SceneNodes::tagLayer;

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The scene this thread is preparing: the store answers a request for art it has at once, on the
// asking thread, and that answer is shown at once like the rest of the preparation.
thread_local const HalfWorldScene* preparingScene = nullptr;

}

// Makes a map of its own from the theme; the other constructor takes a finished one.
HalfWorldScene::HalfWorldScene(Size size, Theme theme, HalfWorldSettings settings)
    : HalfWorldScene(size, theme, std::make_shared<const WorldMap>(theme), std::move(settings))
{
}

// The parameters theme and map are moved from at the start, so everything after that must read
// this->theme and this->map. Several members are built from earlier ones, which makes their order
// of declaration matter.
HalfWorldScene::HalfWorldScene(Size size, Theme theme, std::shared_ptr<const WorldMap> map, HalfWorldSettings settings)
    : Scene(size)
    , theme(std::move(theme))
    , map(std::move(map))
    , judgement(this->map->judged())
    , m_settings(std::move(settings))
    , m_ownRandom(m_settings.random ? nullptr : RandomSource::makeSystem())
    , m_grid(this->map)
    , m_avatar(m_grid.scale(), PaintContext::of(this->theme.spec))
    , m_autopilot(m_avatar, m_camera, m_grid, *this->map, this->size, random())
    , m_props(*this, *this->map)
    , m_lighting(*this, this->theme.spec, *this->map, judgement, random(), [this] { return sky ? sky->night() : 0.0; })
    , m_particles(*this, this->theme.spec, { sceneWidth(), sceneHeight() }, m_grid.scale(), m_props.treeCrowns, random())
{
    // Only a first position: prepare() settles it once the walk grid is built.
    m_avatar.pos = { this->map->spawn.x, this->map->spawn.y };
    m_avatar.nameLabel->setFontSize(labelFontSize);
}

HalfWorldScene::~HalfWorldScene() = default;

// The source from the settings wins; m_ownRandom is null in that case and must not be used
// directly.
RandomSource& HalfWorldScene::random() const
{
    return m_settings.random ? *m_settings.random : *m_ownRandom;
}

void HalfWorldScene::watchCustomProp(const std::shared_ptr<SpriteNode>& sprite, const std::string& key, std::size_t index, bool lit)
{
    // The answer can come after the scene or the sprite has gone, so the callback holds both
    // weakly and then does nothing.
    std::weak_ptr<HalfWorldScene*> scene = m_alive;
    std::weak_ptr<SpriteNode> weakSprite = sprite;
    CustomPropStore::Store::shared().request(key, [scene, weakSprite, index, lit](const PropArt& art, bool final) {
        std::shared_ptr<HalfWorldScene*> self = scene.lock();
        std::shared_ptr<SpriteNode> shown = weakSprite.lock();
        if (!self || !shown)
            return;
        HalfWorldScene& s = **self;
        // Copies the art, since the closure may run long after this call, and holds the sprite so
        // that it lives until then.
        auto show = [&s, shown, art, final, index, lit] { s.m_props.redraw(shown, art, final, index, lit ? &s.m_lighting : nullptr); };
        if (s.m_presented || preparingScene == &s)
            show();
        else
            s.m_heldArt.push_back(std::move(show));
    });
}

void HalfWorldScene::sayMissing(std::string_view what)
{
    // The set lets each message through once. Without a log nothing is recorded either.
    if (!m_settings.debugLog || !m_saidMissing.emplace(what).second)
        return;
    m_settings.debugLog("top-down scene: not there yet: " + std::string(what));
}

void HalfWorldScene::prepare()
{
    if (m_prepared)
        return;
    m_prepared = true;
    // Must come before the props, as placeProps() asks the plug-ins first.
    m_plugins = ScenePlugins::serving(m_settings.plugins, theme.spec);
    backgroundColor = SceneNodes::opaque(theme.spec.palette.background);
    anchorPoint = { 0, 0 };

    // Set only around ground and props, the stretch in which custom art is requested and may be
    // answered on this thread.
    preparingScene = this;
    auto t0 = std::chrono::steady_clock::now();
    addGround();
    auto t1 = std::chrono::steady_clock::now();
    double groundMs = std::chrono::duration<double, std::milli>(t1 - t0).count();
    placeProps();
    preparingScene = nullptr;
    if (m_settings.timing) {
        char line[96];
        std::snprintf(line, sizeof line, "build: ground %.0f ms, props+light %.0f ms", groundMs, millisecondsSince(t1));
        Log::line(line);
    }
    makeWeather();

    m_avatar.chooseCharacters(m_settings.avatarFolder, m_settings.debugLog);
    // Needs the blockers that placing the props has put into the grid. The hidden tiles in turn
    // need the avatar's body box, so its characters are chosen before.
    m_grid.buildWalkable();
    m_grid.buildHiddenTiles(m_avatar.bodyBox(m_grid.isBaked()));
    m_grid.settleSpawn(m_avatar.pos, m_avatar.level);
    // A generated world may offer a better start near something worth seeing; the avatar moves
    // there and is settled a second time.
    if (theme.spec.layout == WorldSpec::Layout::generated) {
        if (auto spot = m_grid.salientSpawn(size, theme.spec.liquid == "lava")) {
            m_avatar.pos = *spot;
            m_grid.settleSpawn(m_avatar.pos, m_avatar.level);
        }
    }
    addAvatar();
    if (!m_settings.skyEnabled)
        m_particles.addClouds();
    if (theme.spec.snow)
        m_particles.addSnow(*m_camera.node, size);
    for (const auto& plugin : m_plugins)
        plugin->decorate(*this);
    if (theme.spec.layout == WorldSpec::Layout::village && m_plugins.empty())
        sayMissing("the village's waterfall, light and butterflies");
    // Must come before the camera and sky, since keepDepths() reads the weather and the sky asks
    // it for its mood.
    addWeather();
    addCameraAndSky();
    addForeground();
    syncNodes(true);
    if (PostFX::applies(theme.spec)) {
        postEffect = PostFX::effect(judgement.look, { float(size.width), float(size.height) });
    }
}

void HalfWorldScene::didMove()
{
    // A scene is presented once; a second presentation would hear the weather twice.
    if (m_presented)
        return;
    prepare();
    // Set before the held art is shown, so that art arriving from now on is no longer queued.
    m_presented = true;
    // The list is emptied before the closures run, so nothing they do can change the sequence
    // being walked.
    for (auto& show : std::exchange(m_heldArt, {}))
        show();
    hearWeather();
    for (const auto& plugin : m_plugins)
        plugin->presented(*this);
}

void HalfWorldScene::addGround()
{
    TexturePtr picture;
    if (auto* world = dynamic_cast<const LoadedBakedWorld*>(map->baked.get())) {
        picture = world->groundTexture();
    } else if (auto painted = GroundRenderer(*map, PaintContext::of(theme.spec)).render()) {
        picture = SceneNodes::texture(**painted);
    } else if (m_settings.debugLog) {
        m_settings.debugLog("top-down scene: the ground could not be painted: " + painted.error().message);
    }
    // Covers a failed painting as well as a baked world that gives no picture.
    if (!picture) {
        // A plain field of the palette's grass, so the world still has a floor.
        Canvas field(int(sceneWidth()), int(sceneHeight()), theme.spec.palette.grass);
        picture = SceneNodes::texture(field);
    }
    m_ground = tagLayer(std::make_shared<SpriteNode>(picture), "ground");
    m_ground->setAnchorPoint({ 0, 0 });
    m_ground->setPosition({ 0, 0 });
    m_ground->setZPosition(groundZ);
    addChild(m_ground);
}

void HalfWorldScene::placeProps()
{
    // The first plug-in that answers true takes over the placing completely; neither the standard
    // props nor their lighting are added then.
    for (const auto& plugin : m_plugins) {
        if (plugin->placeProps(*this))
            return;
    }
    switch (theme.spec.layout) {
    case WorldSpec::Layout::village:
        sayMissing("the village's props");
        return;
    case WorldSpec::Layout::baked:
        placeBaked();
        return;
    case WorldSpec::Layout::arctic:
    case WorldSpec::Layout::generated:
        break;
    }

    std::vector<PlacedItem> items = WorldProps::of(*map, m_plugins, PaintContext::of(theme.spec));
    // Items with equal y keep the order they came in, so overlapping props stack the same way each
    // time.
    std::ranges::stable_sort(items, {}, &PlacedItem::y);
    // Lit worlds take their shadows from the lighting layer and show their props relit.
    const bool lit = PostFX::applies(theme.spec);
    m_props.place(items, m_grid, lit ? &m_lighting : nullptr, [this, lit](const std::shared_ptr<SpriteNode>& sprite, const std::string& key, std::size_t index) {
        watchCustomProp(sprite, key, index, lit);
    });
    // Gets the same sorted list as place(), so the index a watcher was given names the same item
    // in the lighting layer.
    if (lit)
        m_lighting.add(items, *m_camera.node, size);
}

void HalfWorldScene::addAvatar()
{
    addChild(tagLayer(m_avatar.player, "avatar"));
    // The same depth as the props' own shadows: above the ground and below whatever stands on it.
    m_avatar.playerShadow->setZPosition(SceneNodes::shadowZ);
    addChild(tagLayer(m_avatar.playerShadow, "avatar"));
    m_avatar.applyCharacter();
    avatarLight(judgement.light).apply(*m_avatar.player);
}

// Without a clock in the settings the sky gets a local one pinned to the theme's time.
std::shared_ptr<const SkyClock> HalfWorldScene::skyClock() const
{
    if (m_settings.clock)
        return m_settings.clock;
    auto local = std::make_shared<LocalSkyClock>();
    local->pinTime(theme.spec.time);
    return local;
}

void HalfWorldScene::keepDepths()
{
    // From the sky's overlay up (its drifting shadows and tint, the light shafts, the vignette)
    // things change over large parts of the view: they are drawn again over a kept copy of the
    // world beneath. While the weather's grade holds still, it is kept too, over that copy, so that
    // falling drops and the light above them are drawn again over a graded copy rather than
    // through the grade; without a still grade a second copy would only cost its copying.
    const double cameraZ = m_camera.node->zPosition();
    std::size_t count = weather->holdsStillGrade() ? 2 : 1;
    // Only the number of kept depths is compared, so a repeated call costs little and the list is
    // rebuilt just when the grade starts or stops holding still.
    if (keptBelowDepths.size() == count)
        return;
    keptBelowDepths = { cameraZ + skyOverlayZ };
    if (count == 2)
        keptBelowDepths.push_back(cameraZ + weather->node()->zPosition() + WeatherLayer::gradeTopZ);
}

void HalfWorldScene::addCameraAndSky()
{
    const std::shared_ptr<CameraNode>& cam = m_camera.node;
    const std::shared_ptr<LabelNode>& nameLabel = m_avatar.nameLabel;
    camera = cam;
    addChild(cam);
    nameLabel->setFontColor(labelColour);
    // Children of the camera are placed from the middle of the view: at a height of 600 the label
    // sits at -292, 8 units above the lower edge.
    nameLabel->setPosition({ 0, -size.height * 0.5 + 8 });
    nameLabel->setZPosition(labelZ);
    // Starts out invisible.
    nameLabel->setAlpha(0);
    cam->addChild(tagLayer(nameLabel, "ui"));
    Sky::Options options;
    options.enabled = m_settings.skyEnabled;
    options.parts = Sky::tint | Sky::worldShadows;
    options.overlayZ = skyOverlayZ;
    // Reads the weather, which must exist by now.
    keepDepths();
    options.camera = cam;
    options.world = Rect { 0, 0, sceneWidth(), sceneHeight() };
    Sky::Services services { .clock = skyClock(), .random = &random() };
    // Held weakly so that the sky does not keep the weather layer alive; once that has gone there
    // is no mood.
    services.weatherMood = [layer = std::weak_ptr<WeatherLayer>(weather)]() -> std::optional<ChatMood> {
        if (auto shown = layer.lock())
            return shown->mood();
        return std::nullopt;
    };
    // Until this is set, the lighting layer's question for the night, wired up in the constructor,
    // is answered with 0.
    sky = Sky::attach(*cam, std::move(options), std::move(services));
}

}
