/*
 * Composes the campus wallpaper from a map sprite, an attached sky and a motion object that moves
 * the sprite and its life. The constructor sets up what does not depend on layout; the picture is
 * scaled only once the scene is presented. Each layout fits the sprite, asks for the sway mask and
 * then hands the sprite to the motion, which drives it on every frame. The mask may arrive much
 * later, so its callback checks that the scene still exists.
 */
#include "core/Campus/KestrowMapScene.h"

#include "core/Campus/KestrowMap.h"
#include "core/HalfWorld/Kestrow/KestrowAmbienceLoader.h"
#include "core/SideView/Scene/FoliageSway.h"
#include "core/World/Sky/Sky.h"
#include "platform/runloop/RandomSource.h"
#include "platform/runloop/WorkerPool.h"

#include <algorithm>
#include <cmath>

namespace dioravel {

namespace {

constexpr std::uint32_t campusSkyParts = Sky::tint | Sky::worldShadows;

KestrowAmbienceLoader& loaderOf(const KestrowMapSceneSettings& settings)
{
    return settings.loader ? *settings.loader : KestrowAmbienceLoader::shared();
}

// The settings with the scene's draws filled in: the sky and the life draw from the scene's source.
KestrowMapSceneSettings drawingFrom(KestrowMapSceneSettings settings, RandomSource* own)
{
    // The scene's source is filled in first, because the life falls back on it next.
    if (!settings.random)
        settings.random = own;
    if (!settings.life.random)
        settings.life.random = settings.random;
    return settings;
}

// The constructor and layout() both take the size from here, so the life and the picture share one
// coordinate system.
Size mapSize(const KestrowMapSceneSettings& settings)
{
    return settings.map ? settings.map->places().size : KestrowMap::defaultSize;
}

}

// Members are built in the order of their declaration: the own source is chosen while `settings`
// is still intact, and the motion reads m_settings after its sources are filled in.
KestrowMapScene::KestrowMapScene(Size size, KestrowMapSceneSettings settings)
    : Scene(size)
    , m_ownRandom(settings.random ? nullptr : RandomSource::makeSystem())
    , m_settings(drawingFrom(std::move(settings), m_ownRandom.get()))
    , m_motion(mapSize(m_settings).height, m_settings.life, loaderOf(m_settings), m_settings.motion)
{
    anchorPoint = { 0, 0 };
    backgroundColor = background;
    m_map->anchorPoint = { 0, 0 };
    addChild(m_map);

    Sky::Options sky;
    sky.enabled = m_settings.skyEnabled;
    sky.parts = campusSkyParts;
    sky.z = 0;
    sky.overlayZ = 50;
    sky.pixel = 1.5;
    sky.tintStrength = 0.85;
    sky.fog = 0;
    // Reads the scene's size when called, so the area follows a resize.
    sky.area = [this] { return Sky::Area { Rect { 0, 0, this->size.width, this->size.height }, 1.5 }; };
    Sky::attach(*this, std::move(sky), Sky::Services { .clock = m_settings.clock, .random = m_settings.random });
}

void KestrowMapScene::didMove() { layout(); }

void KestrowMapScene::update(double time) { m_motion.update(time); }

void KestrowMapScene::layout()
{
    // Written as negations so that a NaN side is refused too.
    if (!(size.width > 0) || !(size.height > 0) || size == m_builtFor)
        return;
    m_builtFor = size;
    const Size map = mapSize(m_settings);
    const double scale = std::max(size.width / map.width, size.height / map.height);
    // The compositor draws a scene unit as one pixel, so the picture is redrawn at one pixel a
    // point, in whole pixels: drawn 1:1, it takes the compositor's quickest path.
    std::optional<Image> picture = m_settings.map ? m_settings.map->scaled({ map.width * scale, map.height * scale }) : std::nullopt;
    if (picture) {
        // Taken from the rounded picture, not from map times scale, to keep it at one pixel a
        // point; it must be read before the picture is moved into the texture.
        m_map->size = { double(picture->width), double(picture->height) };
        m_map->texture = Texture::make(std::move(*picture), Filtering::linear);
        // Drops the sway of the former size; attachSway() sets it anew when the mask is there.
        m_map->effect = nullptr;
    } else {
        m_map->size = { map.width * scale, map.height * scale };
        m_map->texture = nullptr;
        m_map->color = background;
    }
    // Whole points keep the 1:1 drawing. The motion takes this position as its base, so it must be
    // set before m_motion.layout().
    m_map->position = { std::round((size.width - m_map->size.width) / 2), std::round((size.height - m_map->size.height) / 2) };
    attachSway();
    m_motion.layout(*this, m_map, map, scale, size);
}

void KestrowMapScene::attachSway()
{
    if (!m_map->texture || !m_settings.map)
        return;
    // Weak, so that a waiting callback does not keep the scene alive. It would be empty in the
    // constructor, before a shared_ptr owns the scene.
    std::weak_ptr<Node> self = weak_from_this();
    WorkerPool& pool = m_settings.pool ? *m_settings.pool : WorkerPool::shared();
    m_settings.map->withSwayMask(pool, [self](const std::shared_ptr<const Image>& mask) {
        auto scene = std::static_pointer_cast<KestrowMapScene>(self.lock());
        if (!scene || !scene->m_map->texture)
            return;
        // The mask does not depend on the scene's size, so its texture is made once and reused by
        // later layouts.
        if (!scene->m_swayTexture)
            scene->m_swayTexture = FoliageSway::texture(*mask);
        auto sway = FoliageSway::attach(*scene->m_map, scene->m_swayTexture, float(swayAmplitude));
        scene->m_map->effect = FoliageSway::stepped(sway, swaySteps);
    });
}

}
