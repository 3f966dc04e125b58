/*
 * Fills in a RandR monitor description, hands it to the X server and frees it again.
 */
#include "tests/support/X11Monitor.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace dioravel::test {

void setMonitor(::Display* connection, const char* name, int x, int y, int width, int height, bool withOutput,
    int millimetres)
{
    ::Window root = DefaultRootWindow(connection);
    // The second argument is the number of outputs to make room for, so outputs[0] exists only
    // with withOutput.
    XRRMonitorInfo* monitor = XRRAllocateMonitor(connection, withOutput ? 1 : 0);
    monitor->name = XInternAtom(connection, name, False);
    monitor->x = x;
    monitor->y = y;
    monitor->width = width;
    monitor->height = height;
    monitor->mwidth = millimetres > 0 ? millimetres : width / 4;
    // Keeps the pixel shape: 1920 x 1080 at 600 mm gives 337 mm, rounded down.
    monitor->mheight = millimetres > 0 ? millimetres * height / width : height / 4;
    if (withOutput) {
        XRRScreenResources* resources = XRRGetScreenResources(connection, root);
        monitor->outputs[0] = resources->outputs[0];
        XRRFreeScreenResources(resources);
    }
    XRRSetMonitor(connection, root, monitor);
    XRRFreeMonitors(monitor);
    XSync(connection, False);
}

}
