#pragma once

#include "platform/display/x11/XTypes.h"

namespace dioravel {

// Whether the X server has its virtual terminal: switched to another one (a text console, another
// user's session), it shows nothing of its screens until switched back, and a wallpaper that drew
// meanwhile would draw for nobody. The server says so in a property of the root window, 0 while
// away; a server without it always has its screens.
class VirtualTerminalWatch {
public:
    explicit VirtualTerminalWatch(XConnection* display);

    // Reads the property. The caller selects the root's property changes first, so that a change
    // after the read comes as an event.
    void read();
    // Takes a change of the property; false for any other event.
    bool handle(const XEventData& event);
    bool away() const { return m_away; }

private:
    XConnection* m_display;
    XAtomId m_hasTerminal;
    bool m_away = false;
};

}
