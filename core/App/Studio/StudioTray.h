#pragma once

#include "platform/display/MenuItem.h"

#include <functional>
#include <memory>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace dioravel {

class AppDelegate;
class Display;
class StudioHost;
class TrayIcon;

// The studio's icon in the desktop's tray. Its menu opens the studio, goes fishing, pauses the
// wallpaper, switches the soundtrack, chooses the world and quits this or the other running
// copies; each entry does what the studio page does, through the host. Main thread only.
class StudioTray {
public:
    // Below a "Go Fishing" that is off while the user does not allow errands on the Desktop.
    static constexpr std::string_view fishingNote = "Fishing waits for errands to be allowed in the studio";

    struct Services {
        // The other running copies of the program on this display, and how one is asked to quit;
        // how many run on other displays, left alone.
        std::function<std::vector<pid_t>()> otherWallpapers;
        std::function<void(pid_t)> terminate;
        std::function<std::size_t()> wallpapersElsewhere;
    };

    // `host` and `app` must outlive the tray. No icon where the display has no trays.
    StudioTray(Display& display, StudioHost& host, AppDelegate& app, Services services);
    ~StudioTray();
    StudioTray(const StudioTray&) = delete;
    StudioTray& operator=(const StudioTray&) = delete;

    // The menu as it opens now: its titles, checks and enabled entries follow the run's state.
    std::vector<MenuItem> menu() const;
    // Every world on offer, the one shown checked, the lake and the campus map each after a line.
    std::vector<MenuItem> worldMenu() const;

    const TrayIcon* icon() const { return m_icon.get(); }

private:
    void goFishing() const;
    void quitOtherWallpapers() const;

    StudioHost& m_host;
    AppDelegate& m_app;
    Services m_services;
    std::unique_ptr<TrayIcon> m_icon;
};

}
