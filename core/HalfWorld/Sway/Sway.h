#pragma once

#include "platform/stage/Effect.h"

#include <memory>
#include <string_view>

// Plants, palms and flags bend in the wind: the part of a sprite above its base line slides
// sideways by whole texels on a slow wave of two sines, so pixel art never smears.
namespace dioravel::Sway {

// The per-sprite attributes of the effect, in this order: the base line (0 the sprite's bottom
// edge, 1 its top; nothing at or below it moves), the wave's phase, the largest offset in texels
// (reached at the top edge) and the texture's width in texels.
inline constexpr std::string_view attributes[] { "a_base", "a_phase", "a_amp", "a_width" };

// How many whole texels the row at height v (0 ... 1 from the bottom edge) moves right at time t.
// The sprite holds a pose until its top edge moves a whole texel: the top's offset on the wave,
// rounded with halves upward, is its reach, and each row moves that reach times its bend, again
// rounded with halves upward. So an offset below half a texel moves nothing and a base of 1 or
// more keeps the whole sprite still.
int shift(double time, double v, double base, double phase, double amp);

// The one effect every swaying sprite shares; each sprite sets its own attributes. A texel that
// slides in from beyond the texture's side edge is clear. Made once, on first use.
std::shared_ptr<Effect> effect();

// The base line of a prop known only by its name: 0 (rigid, or no plant), 0.3 (low plants),
// 0.45 (trees and flags) or 0.5 (potted plants).
double base(std::string_view name);

}
