/*
 * Puts a KestrowAmbience into the scene of a pre-rendered world and drives it. Decorating adds the
 * node with its sources of time, density, art and chance; presenting starts it with the loader and
 * the baked world; each update then hands it the view, the avatar's position and the time. The
 * plug-in keeps no scene state of its own: the later steps find the node by name among the scene's
 * children and do nothing without it.
 */
#include "core/HalfWorld/Ambient/CampusLife.h"

#include "core/HalfWorld/Ambient/AmbienceSettings.h"
#include "core/HalfWorld/Ambient/LibraryFrames.h"
#include "core/HalfWorld/Baked/LoadedBakedWorld.h"
#include "core/HalfWorld/Foundation/WorldSpec.h"
#include "core/HalfWorld/Kestrow/KestrowAmbience.h"
#include "core/HalfWorld/Kestrow/KestrowAmbienceLoader.h"
#include "core/HalfWorld/Scene/HalfWorldScene.h"
#include "core/HalfWorld/Scene/ScenePlugins.h"
#include "core/World/AmbienceDial.h"

namespace dioravel::CampusLife {

namespace {

class CampusPlugin final : public ScenePlugin {
public:
    explicit CampusPlugin(KestrowAmbienceLoader* loader)
        : m_loader(loader)
    {
    }

    bool serves(const WorldSpec& spec) const override { return spec.layout == WorldSpec::Layout::baked; }

    void decorate(HalfWorldScene& scene) const override
    {
        // A map whose baked part is missing or of another type gets no campus life, and the later
        // steps then find no node.
        auto baked = std::dynamic_pointer_cast<const LoadedBakedWorld>(scene.map->baked);
        if (!baked)
            return;
        std::shared_ptr<const SkyClock> clock = scene.skyClock();
        // The sky is made after the plug-ins decorate: its lights follow the same clock.
        const bool skyEnabled = scene.skyEnabled();
        KestrowAmbience::Services services;
        services.density = AmbienceSettings::pacedDensity();
        // The closures hold the clock itself and a copy of the switch, not the scene, so a node
        // the scene owns does not keep its owner alive.
        services.night = [clock, skyEnabled] { return AmbienceDial::night(clock->hourNow(), clock->sunTimesToday(), skyEnabled); };
        services.hour = [clock] { return clock->hourOfDay(); };
        services.month = AmbienceDial::monthNow;
        services.asset = LibraryFrames::frames;
        services.random = &scene.random();
        scene.addChild(std::make_shared<KestrowAmbience>(mapHeight(scene), true, std::move(services)));
    }

    // The loader is the main thread's, and its answer changes the scene.
    void presented(HalfWorldScene& scene) const override
    {
        if (KestrowAmbience* life = lifeIn(scene))
            life->start(m_loader ? *m_loader : KestrowAmbienceLoader::shared(),
                std::dynamic_pointer_cast<const LoadedBakedWorld>(scene.map->baked));
    }

    void update(HalfWorldScene& scene, double) const override
    {
        KestrowAmbience* life = lifeIn(scene);
        if (!life)
            return;
        std::shared_ptr<CameraNode> camera = scene.camera.lock();
        // Without a camera the view is taken to start at the scene's origin.
        const Point centre = camera ? camera->position() : Point { scene.size.width / 2, scene.size.height / 2 };
        // Camera points run y up, the view rect y down: on a map 1000 high, with a view 200 high
        // and the camera at y 300, the top edge is 1000 - (300 + 100) = 600.
        life->viewRect = { centre.x - scene.size.width / 2, mapHeight(scene) - (centre.y + scene.size.height / 2), scene.size.width,
            scene.size.height };
        life->avoid = scene.avatar().pos;
        life->tick(scene.lastTime);
    }

private:
    static double mapHeight(const HalfWorldScene& scene) { return double(scene.map->tile) * scene.map->rows; }

    static KestrowAmbience* lifeIn(const HalfWorldScene& scene)
    {
        for (const auto& child : scene.children()) {
            if (child->name == KestrowAmbience::nodeName)
                return dynamic_cast<KestrowAmbience*>(child.get());
        }
        return nullptr;
    }

    KestrowAmbienceLoader* m_loader;
};

}

std::shared_ptr<const ScenePlugin> plugin(KestrowAmbienceLoader* loader)
{
    return std::make_shared<const CampusPlugin>(loader);
}

}
