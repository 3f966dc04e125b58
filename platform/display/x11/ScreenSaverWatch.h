#pragma once

#include "platform/display/x11/XTypes.h"

namespace dioravel {

// Whether the X server blanks the screen: its screen saver is on, as it also is while the server
// keeps the monitors powered down. Nothing of the desktop shows then, and a wallpaper that drew
// would draw for nobody, all night on a desktop left on.
class ScreenSaverWatch {
public:
    // Asks the server to tell of the saver's changes; a server without the extension never blanks
    // as far as this knows.
    explicit ScreenSaverWatch(XConnection* display);

    // Takes a change of the saver's; false for any other event.
    bool handle(const XEventData& event);
    bool blanked() const { return m_blanked; }

private:
    int m_eventBase = -1;
    bool m_blanked = false;
};

}
