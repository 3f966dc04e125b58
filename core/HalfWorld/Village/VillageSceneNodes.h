#pragma once

#include "core/HalfWorld/Scene/HalfWorldScene.h"
#include "core/HalfWorld/Scene/SceneNodes.h"

#include <memory>
#include <string_view>
#include <utility>

// What the parts of the village's scene share in placing their nodes.
namespace dioravel::VillageScene {

template<typename N>
std::shared_ptr<N> tagged(std::shared_ptr<N> node, std::string_view layer)
{
    return SceneNodes::tagLayer(std::move(node), layer);
}

// The scene's y runs up from the foot of the map, the map's y down from its top.
inline double mapHeight(const HalfWorldScene& scene)
{
    return double(scene.map->tile) * scene.map->rows;
}

}
