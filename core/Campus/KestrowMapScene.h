#pragma once

#include "core/Campus/KestrowMapMotion.h"
#include "core/World/SkyClock.h"
#include "core/World/WallpaperScene.h"
#include "platform/runloop/RandomSource.h"
#include "platform/stage/Scene.h"
#include "platform/stage/SpriteNode.h"

#include <memory>

namespace dioravel {

class KestrowAmbienceLoader;
class KestrowMap;
class WorkerPool;

// What a campus map scene runs on.
struct KestrowMapSceneSettings {
    // Not owned; must outlive the scene.
    const KestrowMap* map = nullptr;
    // The "havrelle.skyEnabled" default: without it no sky is made.
    bool skyEnabled = true;
    // Null: the local clock.
    std::shared_ptr<const SkyClock> clock;
    // The draws of the sky and of the campus life given none of its own; null: a source of the
    // system's entropy of the scene's own. Must outlive the scene.
    RandomSource* random = nullptr;
    // Where the sway mask is built; null takes WorkerPool::shared(). Must outlive the scene.
    WorkerPool* pool = nullptr;
    // Null takes KestrowAmbienceLoader::shared(); must outlive the scene.
    KestrowAmbienceLoader* loader = nullptr;
    KestrowAmbience::Services life;
    KestrowMapMotion::Services motion;
};

// The campus map wallpaper: the campus picture fills the scene keeping its aspect, cut evenly on
// the overhanging axis, its tree crowns swaying; the sky tints it and casts cloud shadows over it,
// and the campus life lives on it, drifting with it. Scene units are points, y up. Main thread only.
class KestrowMapScene final : public Scene, public WallpaperScene {
public:
    static constexpr Color background { 0.24, 0.29, 0.18, 1 };
    static constexpr double swayAmplitude = 1.5;
    // The crowns cover much of the picture: they step ten times a second rather than every frame.
    static constexpr double swaySteps = 10;

    // Without a map or its picture the scene shows the background colour at the default map size.
    // Laid out when presented (didMove), and again only for a new size.
    KestrowMapScene(Size size, KestrowMapSceneSettings settings);

    void didMove() override;
    void update(double time) override;

    const SpriteNode& map() const { return *m_map; }
    const KestrowMapMotion& motion() const { return m_motion; }
    Size builtFor() const { return m_builtFor; }

private:
    void layout();
    void attachSway();

    // The draws of a scene given no source; before the settings, which point at it.
    std::unique_ptr<RandomSource> m_ownRandom;
    KestrowMapSceneSettings m_settings;
    std::shared_ptr<SpriteNode> m_map = std::make_shared<SpriteNode>();
    Size m_builtFor;
    KestrowMapMotion m_motion;
    TexturePtr m_swayTexture;
};

}
