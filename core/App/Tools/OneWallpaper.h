#pragma once

#include "core/App/Tools/OtherWallpapers.h"
#include "platform/notify/CopyLock.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// One running wallpaper per display and user. The first start on a display holds a lock for the
// run; a later start hands over to it and ends, so that two starts at the same moment still
// leave one wallpaper.
namespace dioravel::OneWallpaper {

// Asks the running copy to open its studio page, as a start from the menu opens it.
constexpr std::string_view openStudioNote = "ca.orvek.havrelle.openStudio";

// The lock's name for a display; absent without one (off-screen screens are each run's own).
std::optional<std::string> lockName(const OtherWallpapers::Seat& seat);

struct Start {
    // Held for the run by the copy that runs the wallpaper; absent without a display or a lock.
    std::optional<CopyLock> lock;
    // Present when another copy runs the wallpaper: this start ends with it.
    std::optional<int> exitStatus;
};

// Claims the display in the note folder `folder`. When another copy holds it, that copy is asked
// to open its studio (unless `openStudio` is false), waiting up to `patience` seconds for it to
// listen, and the start ends with one line: 0 when handed over, 1 when the copy never answered.
// A lock that cannot be had for another reason lets the wallpaper run, with a line saying why.
Start claim(const std::filesystem::path& folder, const OtherWallpapers::Seat& seat, bool openStudio, double patience = 15);

}
