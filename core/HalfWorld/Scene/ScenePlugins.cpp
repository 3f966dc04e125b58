#include "core/HalfWorld/Scene/ScenePlugins.h"

#include "core/HalfWorld/Foundation/WorldSpec.h"

namespace dioravel {

namespace {

ScenePlugins::List& installedPlugins()
{
    static ScenePlugins::List plugins;
    return plugins;
}

}

std::vector<PlacedItem> ScenePlugin::items(const WorldMap&) const { return {}; }
bool ScenePlugin::placeProps(HalfWorldScene&) const { return false; }
void ScenePlugin::decorate(HalfWorldScene&) const { }
void ScenePlugin::presented(HalfWorldScene&) const { }
void ScenePlugin::update(HalfWorldScene&, double) const { }

void ScenePlugins::install(List plugins)
{
    installedPlugins() = std::move(plugins);
}

ScenePlugins::List ScenePlugins::serving(const WorldSpec& spec)
{
    List serving;
    for (const auto& plugin : installedPlugins()) {
        if (plugin && plugin->serves(spec))
            serving.push_back(plugin);
    }
    return serving;
}

}
