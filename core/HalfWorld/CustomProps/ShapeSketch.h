#pragma once

#include "core/HalfWorld/CustomProps/Sketch.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The shape drawing program of a reply: "size W H", then one ellipse, circle, rect, polygon, thick
// line or dot per line, back to front, each in a named material. Every shape is one part; its
// pixels carry a surface normal except a polygon's.
namespace dioravel::ShapeSketch {

// Painting stops taking shapes once their scanned pixels, times the segments of lines, pass
// this: a hostile reply costs a bounded few milliseconds.
inline constexpr long long maxWork = 1ll << 22;
// Coordinates beyond this, or not finite, skip their shape.
inline constexpr double maxMagnitude = 1e6;
// Polygons and lines read at most this many points.
inline constexpr std::size_t maxPoints = 256;

using Tokens = std::vector<std::string>;

// None without a valid size line or without a shape line.
std::optional<Sketch> parse(std::string_view reply, const PropMaterials& materials);
// Paints one shape's tokens (command first) as part id; `work` counts what painting has cost.
void paint(const Tokens& tokens, int id, Sketch& sketch, long long& work);
// The tokens of a run that read as numbers, in order.
std::vector<double> nums(const Tokens& tokens, std::size_t from, std::size_t to);
// Consecutive numbers as (x, y) points; a trailing odd number is dropped.
std::vector<std::pair<double, double>> points(const std::vector<double>& numbers);

}
