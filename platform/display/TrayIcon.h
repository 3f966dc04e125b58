#pragma once

namespace dioravel {

// The program's icon in the desktop's system tray; a click on it opens its menu. It waits for a
// tray that is not there yet and moves to a new one when the tray restarts. Gone when destroyed.
class TrayIcon {
public:
    virtual ~TrayIcon() = default;

    // Whether a tray holds the icon now.
    virtual bool docked() const = 0;
};

}
