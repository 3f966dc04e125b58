#pragma once

#include <optional>

namespace dioravel {

// A rectangle of device pixels in X root coordinates: origin top-left, y down.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool empty() const { return width <= 0 || height <= 0; }

    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// The part both rectangles share, or nothing where they do not overlap.
std::optional<PixelRect> intersection(const PixelRect& a, const PixelRect& b);

}
