#include "platform/display/x11/X11Property.h"

#include <X11/Xlib.h>

namespace dioravel {

X11Property X11Property::read(XConnection* display, XResourceId window, XAtomId name, XAtomId type, long maxLongs)
{
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, name, 0, maxLongs, False, type, &actualType, &format, &count, &remaining,
            &data)
        != Success)
        return {};
    X11Property property;
    property.data = { data, XFree };
    if (actualType != type)
        return {};
    property.format = format;
    property.count = count;
    return property;
}

std::vector<unsigned long> X11Property::readLongs(XConnection* display, XResourceId window, XAtomId name,
    XAtomId type, long maxLongs)
{
    X11Property property = read(display, window, name, type, maxLongs);
    if (property.format != 32)
        return {};
    // Format 32 properties arrive as longs.
    const auto* values = reinterpret_cast<const unsigned long*>(property.data.get());
    return { values, values + property.count };
}

}
