#pragma once

#include "platform/image/Image.h"

// The tray icon's picture: a little framed world, sky, sun and ground, with a figure standing
// on it, as pixel art; each pixel opaque or clear.
namespace dioravel::TrayArt {

inline constexpr int side = 18;

Image icon();

}
