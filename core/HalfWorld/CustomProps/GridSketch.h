#pragma once

#include "core/HalfWorld/CustomProps/Sketch.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Character pictures of a reply: a legend of one character per material followed by rows, and a
// bare silhouette of "#" and "." rows.
namespace dioravel::GridSketch {

// Grids are read this far across and down.
inline constexpr int maxSide = 64;
// A silhouette is as wide and tall as its rows, but holds at most this many pixels: rows beyond
// that are cut, so that a reply of a million characters cannot ask for gigabytes.
inline constexpr std::size_t maxSilhouettePixels = std::size_t(1) << 18;

// Each legend character becomes one part, smaller parts in front; parts of fewer than 4 pixels
// are details. None without a legend or rows; while partial, none under 3 rows.
std::optional<Sketch> parse(std::string_view reply, const PropMaterials& materials, bool partial);
// The silhouette rows of a reply; none for fewer than 4.
std::optional<std::vector<std::string>> parseSilhouette(std::string_view reply);
// The rows as one stone part, as wide as the longest row.
Sketch silhouetteSketch(const std::vector<std::string>& rows, const Palette& palette);

}
