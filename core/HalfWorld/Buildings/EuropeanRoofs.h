#pragma once

#include "core/HalfWorld/Buildings/FacadeParts.h"

#include <optional>

// The roofs of European houses, painted into the house's canvas. In snowy worlds the roof shades
// come from Houses::snowRamp(paint). Roof ramps hold at least 6 shades, timber at least 5.
namespace dioravel::Houses {

struct GableTop {
    int apex; // wallTop - rise
    int cx; // (x0 + x1) / 2
};

// The gable end over wall columns x0 ..< x1: a triangular wall, a tiled band of band + 1 rows
// overhanging by ov, a ridge cap, barge boards and a finial. rise is at least 2.
GableTop frontGable(Canvas& c, int x0, int x1, int wallTop, int rise, int band, int ov, const Ramp& roof, bool slate, const Ramp& timber,
    const Ramp& plaster, bool timbered, std::int64_t seed, const PaintContext& paint);
// The long slope from the eave row up `height` rows, gabled or hipped at the ends, with moss and
// (in snow) icicles. Returns the ridge row eaveY - height.
int sideRoof(Canvas& c, int x0, int x1, int eaveY, int height, int ov, bool hip, const Ramp& roof, bool slate, const Ramp& timber,
    std::int64_t seed, const PaintContext& paint);
// A small plastered box with a window and its own gable, standing on row `base`. Returns the glow
// point of its window when lit.
std::optional<PropArt::Point> dormer(Canvas& c, int cx, int base, const Ramp& roof, bool slate, const Ramp& timber, const Ramp& plaster,
    bool lit, const WindowLook& look, std::int64_t seed, const PaintContext& paint);

}
