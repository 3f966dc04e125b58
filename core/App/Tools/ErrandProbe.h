#pragma once

#include "platform/display/Screen.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace dioravel {

// --errand-probe: walks every top-down world (or those whose id holds the filter) without a
// window: 90 s of wandering, then four errand walks and the walk home, printing how far the avatar
// strayed off the screen and how close it came to each goal. Touches nothing on the Desktop.
namespace ErrandProbe {

using Print = std::function<void(std::string_view line)>;

// A filter that begins with "--" is the next option, not a filter. `errandsAllowed` is the user's
// consent to errands on the Desktop, told in the first line.
void run(const std::optional<std::filesystem::path>& avatarFolder, const std::optional<std::string>& filter,
    const std::optional<Screen>& screen, bool errandsAllowed, const Print& print);

// "probe trust: pid PID PATH, parent PPID PATH, responsible -1 unknown, errands allowed true|false".
std::string trustLine(bool errandsAllowed);

// The shortest text that reads back as the value, with a digit after the point: 25.0, 2.5.
std::string number(double value);

}

}
