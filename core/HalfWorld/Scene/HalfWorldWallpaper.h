#pragma once

#include "core/HalfWorld/Scene/HalfWorldScene.h"
#include "core/World/ScreenGeometry.h"

#include <memory>

namespace dioravel {

struct AvatarSet;

// Puts a top-down world on a screen: the map covers the view at a whole magnification of its art
// pixels (at least 32 / tile, 2 on a pre-rendered map), and the scene knows its screen and shows
// the user's avatar walking by itself.
namespace HalfWorldWallpaper {

// HAVRELLE_FOLLOW_CAMERA is exactly "1"; read once per run.
bool followCameraDefault();
// Screen points per art pixel for a view of `viewSize` points over a map of `mapSize` pixels; with
// follow the map is kept 1.2 times the view.
double magnification(Size viewSize, Size mapSize, int tile, bool baked, bool follow);

std::shared_ptr<HalfWorldScene> make(const ScreenGeometry& screen, Size viewSize, const AvatarSet& avatarSet,
    const Theme& theme, HalfWorldSettings settings);

}

}
