#pragma once

#include "core/App/DelegateServices.h"
#include "core/App/LaunchOptions.h"
#include "core/App/SceneRule.h"

namespace dioravel {
class Defaults;
class Display;
class MainQueue;
}

// The plain run of the main program: the application delegate puts the wallpaper on every screen
// of `display`, and the queue runs until Ctrl+C or the end of a --snapshot.
namespace dioravel::WallpaperStart {

// Returns the exit status: 0 after Ctrl+C; the snapshot's status after --snapshot.
int run(MainQueue& queue, Display& display, const Defaults& defaults, LaunchOptions options,
    SceneRule::SideViewMaker sideView, DelegateServices services = {}, SceneRule::HalfWorldMaker halfWorld = {});

}
