#pragma once

#include <string_view>

namespace dioravel::DpiScale {

// At this many dots per inch or more the desktop is taken as high-density.
inline constexpr double highDensityDpi = 144;

// Device pixels per point from the server's resource string (XResourceManagerString): 2 when
// "Xft.dpi" is at least highDensityDpi, else 1. X has no per-monitor scale; desktops that scale
// set Xft.dpi, so this follows what the user chose for text. An absent or unreadable value gives 1.
double fromResources(std::string_view resources);

}
