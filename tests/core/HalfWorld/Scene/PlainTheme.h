#pragma once

#include "core/HalfWorld/Foundation/Theme.h"

namespace dioravel::test {

// A plain theme whose world has no props or particles of its own: a generated world of the arctic
// palette, without snow or trees, in the snow light mood (so without motes).
inline Theme plainTheme()
{
    Theme theme = Theme::arctic();
    theme.spec.layout = WorldSpec::Layout::generated;
    theme.spec.snow = false;
    theme.spec.trees = WorldSpec::Trees::none;
    return theme;
}

}
