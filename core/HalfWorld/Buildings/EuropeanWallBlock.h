#pragma once

#include "core/HalfWorld/Buildings/FacadeParts.h"
#include "core/Primitives/SeededRNG.h"

#include <optional>
#include <vector>

namespace dioravel::Houses {

// What one European house shares with the wall bodies it paints: the body and its wing are
// painted by the same rules from the same generator.
struct EuropeanWalls {
    static constexpr int groundHeight = 22;
    static constexpr int upperHeight = 19;

    Canvas& canvas;
    SeededRNG& rng;
    std::vector<PropArt::Point>& glow;
    const WindowLook& look;
    const Ramp& stone;
    const Ramp& plaster;
    const Ramp& timber;
    double litChance;
    bool timbered;
    int wallHeight; // of the whole house: ground storey and upper storeys
    const PaintContext& paint;

    // Walls over columns x0 ..< x1 standing on row base - 1, of 1-4 storeys, with a door in the
    // given bay of the ground storey. seed is the body's own (the house's, or + 13 for a wing).
    void block(int x0, int x1, int base, int storeys, std::optional<int> doorBay, std::int64_t seed) const;
};

}
