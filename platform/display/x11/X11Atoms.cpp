/*
 * Fetches the atoms by name in a single request and spreads them over the fields by position.
 */
#include "platform/display/x11/X11Atoms.h"

#include <X11/Xlib.h>

#include <array>
#include <cstddef>

namespace dioravel {

X11Atoms X11Atoms::intern(XConnection* display)
{
    // In the order of the fields.
    std::array<const char*, 18> names { "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DESKTOP", "_NET_WM_DESKTOP",
        "_NET_WM_STATE", "_NET_WM_STATE_BELOW", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER",
        "_NET_WM_STATE_STICKY", "_MOTIF_WM_HINTS", "_NET_WM_NAME", "UTF8_STRING", "_NET_WORKAREA",
        "_NET_CLIENT_LIST_STACKING", "_NET_WM_WINDOW_TYPE_DOCK", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_FULLSCREEN",
        "_NET_SUPPORTING_WM_CHECK", "_NET_ACTIVE_WINDOW" };
    std::array<Atom, names.size()> atoms {};
    // With False for only-if-exists the server creates names it lacks, so a property set later
    // still matches its atom.
    XInternAtoms(display, const_cast<char**>(names.data()), int(names.size()), False, atoms.data());
    // Catches a field added without a name, or the reverse, but not a wrong order.
    static_assert(sizeof(X11Atoms) == sizeof(atoms));
    X11Atoms result;
    std::size_t i = 0;
    // Name and field pair up by index, so the third name, _NET_WM_DESKTOP, fills desktop; a change
    // to one list needs the same change in the other.
    for (XAtomId* field : { &result.windowType, &result.windowTypeDesktop, &result.desktop, &result.state,
             &result.stateBelow, &result.stateSkipTaskbar, &result.stateSkipPager, &result.stateSticky,
             &result.motifHints, &result.name, &result.utf8String, &result.workArea,
             &result.clientListStacking, &result.windowTypeDock, &result.stateHidden, &result.stateFullscreen,
             &result.supportingWmCheck, &result.activeWindow })
        *field = atoms[i++];
    return result;
}

}
