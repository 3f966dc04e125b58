#pragma once

#include "core/App/Run/ShownWindows.h"

#include <memory>
#include <string_view>

namespace dioravel {

// The wallpaper sync as the delegate drives it (WallpaperSnapshot): what each screen shows becomes
// its desktop picture. Main thread only.
class WallpaperSyncControl {
public:
    virtual ~WallpaperSyncControl() = default;

    // Starts the sync over the windows shown, when `enabled`; otherwise it does nothing. Windows
    // no longer there (their owner gone) count as none.
    virtual void start(bool enabled, std::weak_ptr<const ShownWindows> windows) = 0;
    // Writes every screen's picture anew, for a reason: "screens changed", "scene swap".
    virtual void writeAll(std::string_view reason) = 0;
    // Ends the sync and puts the user's pictures back; runs on every orderly exit.
    virtual void stop() = 0;
};

}
