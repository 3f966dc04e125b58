#pragma once

#include "platform/stage/Geometry.h"

#include <filesystem>
#include <string>

namespace dioravel {

// One item of the Desktop as errands pass it around: its name, its icon's frame (global points,
// y up, origin at the primary screen's bottom-left) and its file.
struct DesktopItem {
    std::string name;
    Rect frame;
    std::filesystem::path url;

    friend bool operator==(const DesktopItem&, const DesktopItem&) = default;
};

}
