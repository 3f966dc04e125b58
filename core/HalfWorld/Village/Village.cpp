#include "core/HalfWorld/Village/Village.h"

#include "core/HalfWorld/Ground/VillageGround.h"
#include "core/HalfWorld/Scene/SceneNeighbours.h"
#include "core/HalfWorld/Scene/ThemePreviews.h"
#include "core/HalfWorld/Village/VillageGroundRenderer.h"
#include "core/HalfWorld/Village/VillageItems.h"
#include "core/HalfWorld/Village/VillageScene.h"

namespace dioravel::Village {

void install()
{
    VillageGround::setPainter([](const WorldMap& map, int tile) { return VillageGroundRenderer { map, tile }.render(); });
    SceneNeighbours& scene = SceneNeighbours::shared();
    scene.placeVillageProps = VillageScene::placeProps;
    scene.addVillageDecorations = VillageScene::addDecorations;
    scene.updateVillage = VillageScene::update;
    ThemePreviews::setVillageItems(VillageItems::items);
}

}
