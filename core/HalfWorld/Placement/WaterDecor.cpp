/*
 * Answers two questions about decor: whether a name or its spot ties it to water, and whether the
 * map's tiles and judged liquid allow such decor.
 */
#include "core/HalfWorld/Placement/WaterDecor.h"

#include "core/HalfWorld/Props/PropResolve.h"

#include <algorithm>

namespace dioravel::WaterDecor {

using PropKind = PropLibrary::Kind;

bool belongsToWater(std::string_view name, bool placedOnWater)
{
    if (placedOnWater)
        return true;
    std::optional<PropKind> kind = PropLibrary::resolve(name).kind;
    constexpr PropKind wet[] = { PropKind::rowboat, PropKind::coral, PropKind::shell, PropKind::lilyPads, PropKind::lotus };
    // A name that resolves to no kind does not belong to water.
    return kind && std::ranges::find(wet, *kind) != std::end(wet);
}

bool takesWaterDecor(const WorldMap& map)
{
    // The scan stops at the first water tile, and the liquid is looked at only if there is one.
    bool anyWater = false;
    for (int y = 0; y < map.rows && !anyWater; ++y) {
        for (int x = 0; x < map.cols && !anyWater; ++x)
            anyWater = map.tileAt(x, y) == Tile::water;
    }
    if (!anyWater)
        return false;
    const Liquids::Kind liquid = map.judged().liquid;
    return liquid == Liquids::Kind::sea || liquid == Liquids::Kind::pond || liquid == Liquids::Kind::swamp;
}

}
