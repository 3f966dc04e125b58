#pragma once

#include "platform/display/x11/XTypes.h"

namespace dioravel {

// The atoms the display and its windows use, interned in one round trip.
struct X11Atoms {
    XAtomId windowType;
    XAtomId windowTypeDesktop;
    XAtomId desktop;
    XAtomId state;
    XAtomId stateBelow;
    XAtomId stateSkipTaskbar;
    XAtomId stateSkipPager;
    XAtomId stateSticky;
    XAtomId motifHints;
    XAtomId name;
    XAtomId utf8String;
    XAtomId workArea;
    XAtomId clientListStacking;
    XAtomId windowTypeDock;
    XAtomId stateHidden;
    XAtomId stateFullscreen;
    XAtomId supportingWmCheck;
    XAtomId activeWindow;

    static X11Atoms intern(XConnection* display);
};

}
