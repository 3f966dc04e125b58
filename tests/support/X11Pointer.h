#pragma once

// Xlib's connection type, declared as Xlib does, so that this header need not include Xlib.
typedef struct _XDisplay Display;

namespace dioravel::test {

// Moves the pointer to root pixel (x, y) as a mouse would, with the motion events a mouse
// makes (a warp makes none of the raw ones). Waits until the server has done it.
void movePointer(::Display* connection, int x, int y);
// Presses or releases a mouse button (1 is the left one) where the pointer is, as a mouse would.
void pressButton(::Display* connection, unsigned button, bool down);

}
