#include "core/App/Studio/StudioTray.h"

#include "core/App/Run/AppDelegate.h"
#include "core/App/Run/WallpaperWindow.h"
#include "core/App/Studio/StudioHost.h"
#include "core/Errands/DesktopSortSettings.h"
#include "core/Sound/MoodSoundtrack.h"
#include "platform/display/Display.h"
#include "platform/display/TrayIcon.h"

#include <string>

namespace dioravel {

namespace {

MenuItem entry(std::string title, std::function<void()> action)
{
    MenuItem item;
    item.title = std::move(title);
    item.action = std::move(action);
    return item;
}

}

StudioTray::StudioTray(Display& display, StudioHost& host, AppDelegate& app, Services services)
    : m_host(host)
    , m_app(app)
    , m_services(std::move(services))
    , m_icon(display.makeTrayIcon([this] { return menu(); }))
{
}

StudioTray::~StudioTray() = default;

std::vector<MenuItem> StudioTray::menu() const
{
    std::vector<MenuItem> items;
    items.push_back(entry("Open Studio", [this] { m_host.openStudio(); }));
    // Fishing moves files: without the user's consent the entry is off and a note says why.
    const DesktopSortSettings* sorting = m_host.sorting();
    const bool fishingRefused = sorting && !sorting->errandsAllowed();
    MenuItem fishing = entry("Go Fishing", [this] { goFishing(); });
    fishing.enabled = !fishingRefused;
    items.push_back(std::move(fishing));
    if (fishingRefused) {
        MenuItem note;
        note.title = std::string(fishingNote);
        note.enabled = false;
        items.push_back(std::move(note));
    }
    items.push_back(entry(WallpaperWindow::userPaused ? "Resume" : "Pause", [this] { m_host.togglePause(); }));
    // The check tells whether sound plays: a switch that is on over an output that did not start
    // plays nothing, and says why instead.
    const MoodSoundtrack* sound = m_host.soundtrack();
    const bool silentOutput = sound && sound->soundOn() && !sound->outputRunning();
    MenuItem soundtrack = entry(silentOutput ? "Soundtrack (no audio output)" : "Soundtrack", [this] { m_host.toggleSoundtrack(); });
    soundtrack.checked = sound && sound->enabled() && !silentOutput;
    items.push_back(std::move(soundtrack));
    items.push_back(MenuItem::line());
    MenuItem world;
    world.title = "World";
    world.submenu = [this] { return worldMenu(); };
    items.push_back(std::move(world));
    items.push_back(MenuItem::line());
    std::size_t others = m_services.otherWallpapers ? m_services.otherWallpapers().size() : 0;
    MenuItem quitOthers = entry(others > 0 ? "Quit Other Wallpapers (" + std::to_string(others) + ")"
                                           : "Quit Other Wallpapers",
        [this] { quitOtherWallpapers(); });
    quitOthers.enabled = others > 0;
    items.push_back(std::move(quitOthers));
    if (std::size_t elsewhere = m_services.wallpapersElsewhere ? m_services.wallpapersElsewhere() : 0) {
        MenuItem note;
        note.title = std::to_string(elsewhere) + " more on other displays, left running";
        note.enabled = false;
        items.push_back(std::move(note));
    }
    items.push_back(entry("Quit", [this] { m_app.interrupt(); }));
    return items;
}

std::vector<MenuItem> StudioTray::worldMenu() const
{
    WallpaperWorld current = WallpaperWorld::current(m_host.defaults());
    std::vector<MenuItem> items;
    for (const WallpaperWorld& world : m_host.worlds()) {
        if (world.kind() != WallpaperWorld::Kind::half)
            items.push_back(MenuItem::line());
        MenuItem item = entry(world.name(), [this, world] { m_host.applyWorld(world); });
        item.checked = world == current;
        items.push_back(std::move(item));
    }
    return items;
}

// The delegate shows the lake, then the fishing starts on its scenes; a menu opened before
// consent was taken back is refused there, the world left as it was.
void StudioTray::goFishing() const { static_cast<void>(m_app.goFishing()); }

// Counted again when asked: a copy may have ended since the menu opened.
void StudioTray::quitOtherWallpapers() const
{
    if (!m_services.otherWallpapers || !m_services.terminate)
        return;
    for (pid_t pid : m_services.otherWallpapers())
        m_services.terminate(pid);
}

}
