#pragma once

#include "platform/base/Result.h"
#include "platform/display/Screen.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace dioravel::HeadlessScreens {

// The environment variable that describes the headless screens.
inline constexpr const char* variable = "HAVRELLE_SCREENS";
// Without the variable, or when it does not read: one screen of 1440 x 900 points at scale 2.
inline constexpr std::string_view fallback = "1440x900@2";

inline constexpr int maxScale = 4;
// Per side, in device pixels: larger frames are refused before any buffer is made.
inline constexpr int maxPixels = 16384;
// Each screen costs some 8 bytes a device pixel in buffers: at most 8192 x 8192 device pixels a
// screen (a picture file's most, so that a snapshot can always be written), at most 8 screens
// and twice one screen's most in all.
inline constexpr std::int64_t maxScreenPixels = 8192ll * 8192;
inline constexpr std::int64_t maxTotalPixels = 2 * maxScreenPixels;
inline constexpr std::size_t maxScreens = 8;

// "1440x900@2,1920x1080@1": sizes in points, "@scale" a whole number (1 when left out), screens
// laid left to right with their bottoms at y 0, named headless-0, headless-1, ...
Result<std::vector<Screen>> parse(std::string_view text);

// The screens from the environment; a malformed value is logged and the fallback used.
std::vector<Screen> fromEnvironment();

}
