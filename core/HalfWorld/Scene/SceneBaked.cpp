/*
 * Shows what a baked world brings along: placeBaked() takes over its tree crowns and adds the
 * occlusion sprite, and updateBaked() refreshes that sprite for where the avatar stands. Both do
 * nothing when the map has no loaded baked world, as the cast then gives null.
 */
#include "core/HalfWorld/Baked/LoadedBakedWorld.h"
#include "core/HalfWorld/Scene/HalfWorldScene.h"

namespace dioravel {

namespace {

const LoadedBakedWorld* loaded(const WorldMap& map) { return dynamic_cast<const LoadedBakedWorld*>(map.baked.get()); }

}

void HalfWorldScene::placeBaked()
{
    const LoadedBakedWorld* world = loaded(*map);
    if (!world)
        return;
    std::vector<TreeCrown>& crowns = m_props.treeCrowns;
    crowns.clear();
    for (MapPoint crown : world->crowns())
        crowns.push_back({ Point { crown.x, crown.y }, false });
    bakedOcclusion.emplace();
    addChild(bakedOcclusion->sprite());
    // The campus life comes with its plug-in.
    if (m_plugins.empty())
        sayMissing("the campus life");
}

void HalfWorldScene::updateBaked()
{
    const LoadedBakedWorld* world = loaded(*map);
    // The occlusion exists only once placeBaked() has run.
    if (!world || !bakedOcclusion)
        return;
    // Stays empty while the avatar has no texture.
    std::optional<Size> avatar;
    if (m_avatar.player->texture())
        avatar = m_avatar.player->texture()->size();
    auto key = BakedOcclusion::keyFor(m_avatar.pos, avatar, m_avatar.characterScale(), world->margin());
    bakedOcclusion->update(*world, key, m_errandActive, sceneHeight());
}

}
