/*
 * Follows one root window property to tell whether the server has its terminal, read once on
 * request and again at each change.
 */
#include "platform/display/x11/VirtualTerminalWatch.h"

#include "platform/display/x11/X11Property.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace dioravel {

VirtualTerminalWatch::VirtualTerminalWatch(XConnection* display)
    : m_display(display)
    , m_hasTerminal(XInternAtom(display, "XFree86_has_VT", False))
{
}

void VirtualTerminalWatch::read()
{
    auto values = X11Property::readLongs(m_display, DefaultRootWindow(m_display), m_hasTerminal, XA_INTEGER, 1);
    // Only a value of 0 means away; a missing property leaves the screens counted as shown.
    m_away = !values.empty() && values.front() == 0;
}

bool VirtualTerminalWatch::handle(const XEventData& event)
{
    if (event.type != PropertyNotify || event.xproperty.window != DefaultRootWindow(m_display)
        || event.xproperty.atom != m_hasTerminal)
        return false;
    read();
    return true;
}

}
