#pragma once

#include "platform/base/Result.h"
#include "platform/display/Screen.h"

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

// "1440x900@2,1920x1080@1": sizes in points, "@scale" a whole number (1 when left out), screens
// laid left to right with their bottoms at y 0, named headless-0, headless-1, ...
Result<std::vector<Screen>> parse(std::string_view text);

// The screens from the environment; a malformed value is logged and the fallback used.
std::vector<Screen> fromEnvironment();

}
