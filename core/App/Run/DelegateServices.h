#pragma once

#include "core/App/Run/DesktopControl.h"
#include "core/App/Run/ScenePreparer.h"
#include "core/App/Run/StudioControl.h"
#include "core/App/Run/VoiceControl.h"
#include "core/App/Run/WallpaperSyncControl.h"

namespace dioravel {

// The parts the application delegate drives but later parts of the program own, one interface a
// road; each must outlive the delegate. A null part is one this build does not have yet: the
// delegate says so where the user asked for it, and otherwise goes on without it.
struct DelegateServices {
    WallpaperSyncControl* sync = nullptr;
    DesktopControl* desktop = nullptr;
    StudioControl* studio = nullptr;
    VoiceControl* voice = nullptr;
    // Null: the delegate prepares the scenes of a change of world on a worker thread of its own.
    ScenePreparer* scenes = nullptr;
};

}
