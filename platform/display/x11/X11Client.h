#pragma once

#include "platform/display/x11/XTypes.h"

namespace dioravel {

// Something of ours on the X server other than the wallpaper windows (the tray icon and its
// menu) that handles the events of its windows itself.
class X11Client {
public:
    virtual ~X11Client() = default;
    virtual void handle(const XEventData& event) = 0;
};

}
