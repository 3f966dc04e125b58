#pragma once

#include "core/Primitives/Canvas.h"

#include <optional>
#include <vector>

// The sky's procedural pictures: the same pixels on every run (fixed seeds). The sky wraps them
// as nearest-filtered textures.
namespace dioravel::SkyTextures {

// A 3 x 3 soft plus.
Canvas twinkle();
// 16 x 8: the head at the bottom left, the tail fading toward the top right.
Canvas shootingStar();
// 20 x 20: core, disc, rim and a checkered halo.
Canvas sun();
// Six cloud shapes, puffs resting on a flat shaded base.
std::vector<Canvas> clouds();
// Five soft, dithered fog banks.
std::vector<Canvas> fogBanks();
// Two noisy blobs in three strengths of white.
std::vector<Canvas> cloudShadows();
// A circle of the star field, in pixels from its top-left corner, where no star shows.
struct StarHole {
    double x = 0;
    double y = 0;
    double radius = 0;

    friend bool operator==(const StarHole&, const StarHole&) = default;
};

// A cols x rows star field crowded toward row 0: 12 stars below 1560 pixels, else one per 130.
// The stars whose pixel centre lies in the hole are left out; the others are where they would be.
Canvas stars(int cols, int rows, std::optional<StarHole> hole = std::nullopt);
// 11 x 11 in a phase 0 ..< 1 (0 new, 0.5 full): waxing lit from the right, waning from the left,
// the dark part in faint earthshine.
Canvas moon(double phase);

}
