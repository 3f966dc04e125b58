#pragma once

#include "platform/base/Result.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace dioravel {

class AppDelegate;
class WallpaperWindow;
class WallpaperWorld;

// What the application delegate wires up but later parts of the program provide. An empty
// function is a part this build does not have yet: the delegate says so where the user asked
// for it, and otherwise goes on without it.
struct DelegateServices {
    using WindowList = std::function<std::vector<WallpaperWindow*>()>;

    // The wallpaper sync, given the delegate's current windows; it does nothing unless enabled.
    std::function<void(bool enabled, bool debug, WindowList windows)> startWallpaperSync;
    // Writes every screen's picture anew, for a reason: "screens changed", "scene swap".
    std::function<void(std::string_view reason)> writeAllSnapshots;
    // Ends the sync and puts the user's pictures back; runs on every orderly exit.
    std::function<void()> stopWallpaperSync;

    // Desktop errands and fishing: set up once; then, after every rebuild of the windows, the
    // runners get the new scenes and overlay windows.
    std::function<void(AppDelegate&)> setUpErrands;
    std::function<void(AppDelegate&)> rewireHelpers;
    // --fish and the tray: sets fishing up and, shortly after, fishes the Desktop's loose files out
    // of the lake; refused, with the reason, while the user does not allow errands.
    std::function<Result<void>(AppDelegate&)> goFishing;
    // The one switch of the wallpaper's world (the studio host's), which also sends the course
    // folders back when the campus map is left; going fishing shows the lake through it.
    std::function<void(const WallpaperWorld&)> showWorld;

    // The studio host with its menu-bar item; with `show` the studio window opens at once.
    std::function<void(AppDelegate&, bool show)> makeStudioHost;

    // Told after every rebuild of the windows, before the errands are rewired: the Desktop's
    // icons go on the new windows.
    std::function<void(AppDelegate&)> showDesktop;

    // Prepares the top-down scene of a change of world off the main thread, then calls `ready` on
    // the main queue; empty uses a worker thread of the delegate's own.
    std::function<void(std::function<void()> prepare, std::function<void()> ready)> prepareScene;

    // The voice mood: told the delegate at launch, so that its verdicts reach the scenes of the
    // delegate's windows; and a sentence scored as if it had been spoken, `judged` called once
    // its verdict or failure has been told.
    std::function<void(AppDelegate&)> connectVoice;
    std::function<void(const std::string& text, std::function<void()> judged)> analyzeVoice;
};

}
