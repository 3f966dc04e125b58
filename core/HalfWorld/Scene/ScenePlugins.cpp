/*
 * Gives each optional plug-in call a neutral default that adds nothing, and narrows a plug-in list
 * to those that serve one world.
 */
#include "core/HalfWorld/Scene/ScenePlugins.h"

#include "core/HalfWorld/Foundation/WorldSpec.h"

namespace dioravel {

std::vector<PlacedItem> ScenePlugin::items(const WorldMap&) const { return {}; }
bool ScenePlugin::placeProps(HalfWorldScene&) const { return false; }
void ScenePlugin::decorate(HalfWorldScene&) const { }
void ScenePlugin::presented(HalfWorldScene&) const { }
void ScenePlugin::update(HalfWorldScene&, double) const { }

ScenePlugins::List ScenePlugins::serving(const List& plugins, const WorldSpec& spec)
{
    List serving;
    for (const auto& plugin : plugins) {
        // Null entries are skipped before serves() is called on them.
        if (plugin && plugin->serves(spec))
            serving.push_back(plugin);
    }
    return serving;
}

}
