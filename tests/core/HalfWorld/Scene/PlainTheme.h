#pragma once

#include "core/HalfWorld/Foundation/Theme.h"

namespace dioravel::test {

// A plain theme whose world has no props or particles of its own: a generated world of the arctic
// palette, without snow, trees or anything for the placement to place, in the snow light mood (so
// without motes). Its name keeps that mood but is no arctic word to the asset library, which would
// stand a cairn and a snowman in it.
inline Theme plainTheme()
{
    Theme theme = Theme::arctic();
    WorldSpec& spec = theme.spec;
    spec.layout = WorldSpec::Layout::generated;
    spec.name = "Icefield";
    spec.snow = false;
    spec.trees = WorldSpec::Trees::none;
    spec.treeCount = 0;
    spec.bushCount = 0;
    spec.clutter = 0;
    spec.ruins = 0;
    spec.rocks = 0;
    spec.flowers = 0;
    spec.features.reset();
    spec.keyProps.reset();
    return theme;
}

}
