#pragma once

#include "platform/base/Result.h"

namespace dioravel {

class AppDelegate;

// The Desktop on the wallpaper as the delegate drives it (OwnDesktop): its icons on the windows,
// and the errands and fishing that move its files. Main thread only.
class DesktopControl {
public:
    virtual ~DesktopControl() = default;

    // After every rebuild of the windows, before the errands are rewired: the icons go on the
    // delegate's new windows.
    virtual void show(AppDelegate& delegate) = 0;
    // Once at launch, when errands are wanted.
    virtual void setUpErrands(AppDelegate& delegate) = 0;
    // After every rebuild of the windows or change of scenes: the runners get the new scenes and
    // overlay windows.
    virtual void rewireErrands(AppDelegate& delegate) = 0;
    // --fish and the tray: sets fishing up and, shortly after, fishes the Desktop's loose files out
    // of the lake; refused, with the reason, while the user does not allow errands.
    virtual Result<void> goFishing(AppDelegate& delegate) = 0;
};

}
