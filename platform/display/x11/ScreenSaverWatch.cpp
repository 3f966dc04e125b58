#include "platform/display/x11/ScreenSaverWatch.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace dioravel {

namespace {

// On, or cycling from one picture to the next; off or disabled shows the desktop.
bool blanks(int state)
{
    return state == ScreenSaverOn || state == ScreenSaverCycle;
}

}

ScreenSaverWatch::ScreenSaverWatch(XConnection* display)
{
    int errorBase = 0;
    if (!XScreenSaverQueryExtension(display, &m_eventBase, &errorBase)) {
        m_eventBase = -1;
        return;
    }
    ::Window root = DefaultRootWindow(display);
    XScreenSaverSelectInput(display, root, ScreenSaverNotifyMask);
    // Asked after the selection: a change in between comes as an event too.
    if (XScreenSaverInfo* info = XScreenSaverAllocInfo()) {
        if (XScreenSaverQueryInfo(display, root, info))
            m_blanked = blanks(info->state);
        XFree(info);
    }
}

bool ScreenSaverWatch::handle(const XEventData& event)
{
    if (m_eventBase < 0 || event.type != m_eventBase + ScreenSaverNotify)
        return false;
    m_blanked = blanks(reinterpret_cast<const XScreenSaverNotifyEvent&>(event).state);
    return true;
}

}
