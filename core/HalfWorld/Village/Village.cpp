/*
 * Ties the village to the ground and scene code through two hooks. One is a painter function
 * handed to the ground renderer; the other is a plugin object that claims worlds of the village
 * layout and passes each call on to the village's item and scene functions, holding no state of
 * its own.
 */
#include "core/HalfWorld/Village/Village.h"

#include "core/HalfWorld/Foundation/WorldSpec.h"
#include "core/HalfWorld/Ground/VillageGround.h"
#include "core/HalfWorld/Scene/ScenePlugins.h"
#include "core/HalfWorld/Village/VillageGroundRenderer.h"
#include "core/HalfWorld/Village/VillageItems.h"
#include "core/HalfWorld/Village/VillageScene.h"

namespace dioravel::Village {

namespace {

class VillagePlugin final : public ScenePlugin {
public:
    bool serves(const WorldSpec& spec) const override { return spec.layout == WorldSpec::Layout::village; }
    std::vector<PlacedItem> items(const WorldMap& map) const override { return VillageItems::items(map); }
    bool placeProps(HalfWorldScene& scene) const override
    {
        VillageScene::placeProps(scene);
        return true;
    }
    void decorate(HalfWorldScene& scene) const override { VillageScene::addDecorations(scene); }
    void update(HalfWorldScene& scene, double dt) const override { VillageScene::update(scene, dt); }
};

}

void installGround()
{
    // Builds a renderer for each call from that call's map and tile size; the lambda captures
    // nothing.
    VillageGround::setPainter([](const WorldMap& map, int tile) { return VillageGroundRenderer { map, tile }.render(); });
}

std::shared_ptr<const ScenePlugin> plugin()
{
    return std::make_shared<const VillagePlugin>();
}

}
