#pragma once

#include "core/App/Run/StudioControl.h"
#include "core/App/Studio/StudioHost.h"
#include "core/App/Studio/StudioTray.h"

#include <memory>
#include <optional>
#include <string>

namespace dioravel {

class Defaults;
class Display;
class MainQueue;
class OwnDesktop;

// Makes the studio host and its tray once the wallpaper has launched, opens the studio when asked
// (at launch, or by a later start on this display, perhaps before the host is made), and switches
// the wallpaper's world through the host. Main thread only.
class StudioLauncher final : public StudioControl {
public:
    struct Parts {
        // What the host reaches; `classes` is made here when there is a Desktop.
        StudioHost::Services host;
        // The run's start folders, as given on the command line.
        std::optional<std::string> worldFolder;
        std::optional<std::string> avatarFolder;
        // The Desktop whose icons the course organizer moves (none in a run without icons: the
        // class schedule keeps its stand-in).
        OwnDesktop* desktop = nullptr;
        // The tray's services; none puts no icon in the tray.
        std::optional<StudioTray::Services> tray;
    };

    // `queue`, `display`, `defaults` and what `parts` points to must outlive the launcher.
    StudioLauncher(MainQueue& queue, Display& display, Defaults& defaults, Parts parts);
    StudioLauncher(const StudioLauncher&) = delete;
    StudioLauncher& operator=(const StudioLauncher&) = delete;

    void makeHost(AppDelegate& delegate, bool show) override;
    void showWorld(const WallpaperWorld& world) override;
    // Opens the studio now, or as soon as the host is made.
    void open();

private:
    MainQueue& m_queue;
    Display& m_display;
    Defaults& m_defaults;
    Parts m_parts;
    std::unique_ptr<StudioHost> m_host;
    // Dropped before the host, which it calls.
    std::unique_ptr<StudioTray> m_tray;
    bool m_openAsked = false;
};

}
