/*
 * Has the X server act out pointer motion and button presses through the XTest extension, each
 * followed by a sync that returns once the server has handled it.
 */
#include "tests/support/X11Pointer.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace dioravel::test {

void movePointer(::Display* connection, int x, int y)
{
    XTestFakeMotionEvent(connection, DefaultScreen(connection), x, y, CurrentTime);
    XSync(connection, False);
}

void pressButton(::Display* connection, unsigned button, bool down)
{
    XTestFakeButtonEvent(connection, button, down ? True : False, CurrentTime);
    XSync(connection, False);
}

}
