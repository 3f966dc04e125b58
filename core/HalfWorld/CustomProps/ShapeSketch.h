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
// this, and a polygon or line that alone would cost more is not drawn: a hostile reply costs a
// bounded few milliseconds. Shapes are clipped to the canvas, so far coordinates cost nothing;
// only coordinates that are not finite or lie beyond the 64-bit integer range skip their shape.
inline constexpr long long maxWork = 1ll << 22;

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
