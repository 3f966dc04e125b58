#pragma once

#include "platform/desktop/IconKind.h"
#include "platform/image/Image.h"
#include "platform/stage/Geometry.h"

#include <string_view>

namespace dioravel::IconArt {

// What one icon shows.
struct Look {
    std::string_view name;
    IconKind kind = IconKind::other;
    // The file's own picture, fitted into the icon square; null for the drawn icon of its kind.
    const Image* thumbnail = nullptr;
    bool selected = false;
};

// The picture covers a grid cell's width and the icon square with its label below, in points.
inline constexpr double widthPoints = 96;
inline constexpr double heightPoints = 96;

// The picture's rectangle for an icon centred at `centre` (global points, y up).
Rect rect(Point centre);
// The icon square's side in device pixels at this scale.
int iconPixels(double scale);

// The icon's picture at `scale` device pixels per point, premultiplied.
Image draw(const Look& look, double scale);

}
