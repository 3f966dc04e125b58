#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace dioravel {

// The 4-connected regions of the cells of a grid that are set, found by a flood fill with an
// explicit stack; rows count from the top.
struct Regions {
    struct Region {
        int top = 0;
        int bottom = 0;
        int left = 0;
        int right = 0;
        std::int64_t cells = 0;

        int width() const { return right - left + 1; }
        int height() const { return bottom - top + 1; }
    };

    static constexpr std::int32_t none = -1;

    // Per cell the region's number, or `none`; regions are numbered in the order of their first
    // cell in row-major order.
    std::vector<std::int32_t> label;
    std::vector<Region> regions;

    // `set` holds width * height cells, row-major; non-zero is set.
    static Regions find(std::span<const std::uint8_t> set, int width, int height);
};

}
