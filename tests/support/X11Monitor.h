#pragma once

// Xlib's connection type, declared as Xlib does, so that this header need not include Xlib.
typedef struct _XDisplay Display;

namespace dioravel::test {

// Adds or replaces a RandR monitor on the server, in root-window pixels. With the output, the
// monitor takes the place of the one the server made for it. Its physical width is `millimetres`,
// else a quarter of its pixels. Waits until the server has it.
void setMonitor(::Display* connection, const char* name, int x, int y, int width, int height, bool withOutput,
    int millimetres = 0);

}
