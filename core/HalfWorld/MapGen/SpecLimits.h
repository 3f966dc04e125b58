#pragma once

#include "core/HalfWorld/Foundation/WorldSpec.h"

#include <algorithm>
#include <cmath>

// The ranges the world-ideas step writes. A saved world may be edited by hand, so every number
// that drives a count or a loop is held to its range here; a non-finite real counts as 0.
namespace dioravel::SpecLimits {

constexpr int maxTerraces = 3;
constexpr int maxIceSheets = 5;

inline double paving(const WorldSpec& spec)
{
    return std::isfinite(spec.paving) ? std::clamp(spec.paving, 0.0, 1.0) : 0.0;
}

inline int terraces(const WorldSpec& spec)
{
    return std::clamp(spec.terraces, 1, maxTerraces);
}

inline int iceSheets(const WorldSpec& spec)
{
    return std::clamp(spec.iceSheets, 0, maxIceSheets);
}

}
