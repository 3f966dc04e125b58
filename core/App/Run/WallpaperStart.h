#pragma once

#include "core/App/Run/DelegateServices.h"
#include "core/App/Run/LaunchOptions.h"
#include "core/App/Scenes/SceneRule.h"

#include <optional>
#include <string>

namespace dioravel {
class Defaults;
class Display;
class MainQueue;
}

// The plain run of the main program: the application delegate puts the wallpaper on every screen
// of `display`, and the queue runs until Ctrl+C or the end of a --snapshot.
namespace dioravel::WallpaperStart {

// Why a plain run has nowhere to draw, when it has not: no X display is named and no off-screen
// screens are asked for. Tool modes that write a picture draw off screen without asking.
std::optional<std::string> missingScreens();

// The signals that end a run in order: SIGINT, SIGTERM, SIGHUP.
extern const int endingSignals[3];

// Returns the exit status: 0 after one of the ending signals; the snapshot's status after --snapshot.
int run(MainQueue& queue, Display& display, const Defaults& defaults, LaunchOptions options,
    SceneRule::SideViewMaker sideView, DelegateServices services = {}, SceneRule::HalfWorldMaker halfWorld = {},
    SceneRule::LakeMaker lake = {}, SceneRule::PaintedMaker kestrowMap = {});

}
