#include "core/HalfWorld/Foundation/WorldSpec.h"

#include <algorithm>

namespace dioravel {

namespace {

WorldSpec builtIn(std::string id, std::string name, WorldSpec::Layout layout, const Palette& palette, bool snow)
{
    WorldSpec spec;
    spec.id = std::move(id);
    spec.name = std::move(name);
    spec.seed = 1;
    spec.layout = layout;
    spec.palette = palette;
    spec.snow = snow;
    spec.sea = snow ? WorldSpec::SeaSide::west : WorldSpec::SeaSide::none;
    spec.frozenSea = snow;
    spec.terraces = 2;
    spec.terraceDepth = 11;
    spec.paving = 0.6;
    spec.iceSheets = 0;
    spec.plaza = false;
    spec.windows = WorldSpec::Windows::square;
    spec.trees = snow ? WorldSpec::Trees::pine : WorldSpec::Trees::leafy;
    spec.treeCount = 6;
    spec.bushes = snow ? WorldSpec::Bushes::berry : WorldSpec::Bushes::leafy;
    spec.bushCount = 4;
    spec.clutter = 5;
    spec.ruins = 2;
    spec.rocks = 4;
    spec.flowers = 0.5;
    return spec;
}

}

int WorldSpec::count(Feature::Kind kind) const
{
    if (!features)
        return 0;
    int total = 0;
    for (const Feature& feature : *features) {
        if (feature.kind == kind)
            total += feature.count;
    }
    return total;
}

int WorldSpec::faceRows() const
{
    return wallHeight ? std::clamp(*wallHeight, 2, 4) : 2;
}

const WorldSpec& WorldSpec::village()
{
    static const WorldSpec spec = builtIn("village", "Village", Layout::village, Palette::village, false);
    return spec;
}

const WorldSpec& WorldSpec::arctic()
{
    static const WorldSpec spec = builtIn("arctic", "Arctic", Layout::arctic, Palette::arctic, true);
    return spec;
}

}
