#pragma once

// Xlib's types as our headers need them, without Xlib.h, whose macros (None, Bool, Status,
// Window...) collide with other code.
struct _XDisplay;
struct _XGC;
union _XEvent;

namespace dioravel {

using XConnection = ::_XDisplay;
using XEventData = ::_XEvent;
// Resource ids and atoms are unsigned long on the wire of every Xlib.
using XResourceId = unsigned long;
using XAtomId = unsigned long;

}
