/*
 * Gathers a world's props in two steps: the map's layout picks the built-in source, then each
 * plug-in serving the world's spec appends its own items. The list is only ever added to, so
 * built-in props come before plug-in ones.
 */
#include "core/HalfWorld/Scene/WorldProps.h"

#include "core/HalfWorld/Buildings/Dressing.h"
#include "core/HalfWorld/MapGen/WorldMap.h"
#include "core/HalfWorld/Placement/PropPlacer.h"
#include "core/HalfWorld/Scene/ArcticProps.h"
#include "core/HalfWorld/Scene/Foreground.h"

namespace dioravel::WorldProps {

namespace {

std::vector<PlacedItem> generated(const WorldMap& map, const PaintContext& paint)
{
    std::vector<PlacedItem> items = Dressing::dress(PropPlacer::place(map, paint), map, paint);
    // Reads the placed and dressed items, so it has to run after them; its result is held apart
    // and joined on afterwards.
    std::vector<PlacedItem> extra = Foreground::dress(map, items);
    items.insert(items.end(), extra.begin(), extra.end());
    return items;
}

}

std::vector<PlacedItem> of(const WorldMap& map, const ScenePlugins::List& plugins, const PaintContext& paint)
{
    std::vector<PlacedItem> items;
    switch (map.theme.spec.layout) {
    case WorldSpec::Layout::arctic:
        items = ArcticProps::items(map.tile, paint);
        break;
    case WorldSpec::Layout::generated:
        items = generated(map, paint);
        break;
    case WorldSpec::Layout::village:
    // Nothing built in for these two: their list holds plug-in items alone.
    case WorldSpec::Layout::baked:
        break;
    }
    for (const auto& plugin : ScenePlugins::serving(plugins, map.theme.spec)) {
        std::vector<PlacedItem> own = plugin->items(map);
        items.insert(items.end(), own.begin(), own.end());
    }
    return items;
}

}
