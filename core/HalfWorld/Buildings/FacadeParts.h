#pragma once

#include "core/HalfWorld/Buildings/HouseCulture.h"
#include "core/HalfWorld/Foundation/PaintContext.h"
#include "core/HalfWorld/Foundation/PropArt.h"
#include "core/Primitives/Canvas.h"

#include <array>
#include <cstdint>
#include <optional>

// The shared parts house facades are built from, painted into the caller's canvas at the caller's
// positions. Whether an opening is lit is the caller's choice.
namespace dioravel::Houses {

// The window style of one house.
struct WindowLook {
    Ramp frame; // at least 4 shades: frame, mullion, transom
    std::optional<Ramp> shutter; // board shutters, at least 1 shade; later indices use the last
    bool box = false; // a flower box
    bool arched = false; // rounded top corners
    Ramp sill; // at least 5 shades
    Ramp flowers; // at least one with a box
    Ramp leaves; // at least 5 with a box
};

inline constexpr std::array<RGBA, 5> glassLit { { { 122, 62, 26, 255 }, { 201, 130, 46, 255 }, { 242, 184, 80, 255 }, { 255, 220, 134, 255 },
    { 255, 244, 204, 255 } } };
inline constexpr std::array<RGBA, 5> glassDay { { { 26, 34, 48, 255 }, { 40, 54, 70, 255 }, { 55, 73, 90, 255 }, { 109, 135, 152, 255 },
    { 180, 202, 212, 255 } } };

// A planked door of w x h whose centre column is cx and whose first row below is by; wood holds at
// least 2 shades, a surround at least 5. The threshold uses the surround, or a stone ramp.
void door(Canvas& c, int cx, int by, int w, int h, const Ramp& wood, const std::optional<Ramp>& surround, bool arched, bool lit, const PaintContext& paint);
// Glass of w x h with its top-left pixel at (x, y), a one-pixel frame, sill rows below, and the
// shutters and flower box the look asks for. A lit window first spills light on the wall around it.
void window(Canvas& c, int x, int y, int w, int h, bool lit, const WindowLook& look, std::int64_t seed, const PaintContext& paint);
// A small iron lantern hooked at (x, y - 2); returns its glow point (x, y + 2).
PropArt::Point wallLantern(Canvas& c, int x, int y, bool lit);
// Warm light over the painted wall (alpha above 200) of a vertically squashed disc, in quarter steps.
void spill(Canvas& c, double cx, double cy, double radius, double strength);
// A shadow band over columns x0 ..< x1 from row y, fading over depth rows; transparent pixels kept.
void eaveShadow(Canvas& c, int x0, int x1, int y, int depth, double strength, const PaintContext& paint);

}
