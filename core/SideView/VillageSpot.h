#pragma once

#include <cstdint>

namespace dioravel {

// A world's village point in art pixels (y up from the bottom of the art).
struct VillageSpot {
    std::int64_t x = 0;
    std::int64_t y = 0;

    friend bool operator==(const VillageSpot&, const VillageSpot&) = default;
};

}
