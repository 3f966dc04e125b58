/*
 * Shows the Desktop folder's icons on the wallpaper windows and starts the automatic sorting of
 * its files. The constructor ties the folder, the thumbnails, a folder watch and the pointer
 * together: a folder change reloads the icons, and a name reported by the thumbnails touches the
 * icon of that name. show() then lays fresh icon layers on the windows it is given. install()
 * hands show() and setUpErrands() out as callbacks that hold a plain reference, so the object has
 * to stay alive while they can be called.
 */
#include "core/App/OwnDesktop.h"

#include "core/App/AppDelegate.h"
#include "core/App/DelegateServices.h"
#include "core/App/WallpaperWindow.h"
#include "core/Errands/DesktopSortSettings.h"
#include "platform/base/Log.h"
#include "platform/desktop/IconArt.h"
#include "platform/desktop/ItemOpener.h"
#include "platform/display/Display.h"
#include "platform/runloop/MainQueue.h"

namespace dioravel {

namespace {

void errandLog(std::string_view message)
{
    Log::tagged("havrelle", message);
}

}

OwnDesktop::OwnDesktop(Display& display, MainQueue& queue, WorkerPool& pool, DesktopSortSettings& settings)
    : m_display(display)
    , m_queue(queue)
    , m_settings(settings)
{
    Desktop::Services services;
    services.screens = [&display] { return display.screens(); };
    // Reads m_thumbnails and m_desktop through this at the time of the call, because both are made
    // further down; no image icon may be drawn before then. The scale is that of the first screen,
    // or 1 when there is none, and a kind other than image is drawn without a thumbnail.
    services.picture = [this](const DesktopIcon& icon, bool selected) -> std::optional<IconPixels> {
        std::vector<Screen> screens = m_display.screens();
        double scale = screens.empty() ? 1 : screens.front().backingScaleFactor;
        const Image* thumbnail = icon.kind == IconKind::image
            ? m_thumbnails->get(m_desktop->folder() / icon.name, icon.modified, IconArt::iconPixels(scale)) : nullptr;
        return IconPixels { IconArt::draw({ icon.name, icon.kind, thumbnail, selected }, scale), IconArt::rect(icon.centre) };
    };
    DesktopFolder folder = DesktopFolder::locate();
    Log::topic("desktop", "showing " + folder.path().string());
    m_desktop = std::make_unique<Desktop>(folder, std::make_unique<DesktopPositions>(DesktopPositions::defaultFile()),
        std::move(services));
    m_thumbnails = std::make_unique<Thumbnails>(pool, [this](const std::string& name) { m_desktop->touch(name); });
    m_watch = std::make_unique<FolderWatch>(m_queue, m_desktop->folder(), [this] { m_desktop->reload(); });
    m_input = std::make_unique<DesktopInput>(*m_desktop, [](const std::filesystem::path& item) { ItemOpener::open(item); });
    m_display.onClick([this](const Click& click) { m_input->press(click); });
    m_display.onDrag([this](const PointerDrag& drag) { m_input->drag(drag); });
}

OwnDesktop::~OwnDesktop()
{
    // The handlers hold this, and the display is only borrowed, so they are replaced by empty ones
    // before the members they use are destroyed.
    m_display.onClick({});
    m_display.onDrag({});
    if (m_settingsObserver)
        m_settings.stopObserving(m_settingsObserver);
}

void OwnDesktop::show(const std::vector<std::unique_ptr<WallpaperWindow>>& windows)
{
    // The windows the old layers were on are gone already.
    m_layers.clear();
    m_desktop->reload();
    for (const auto& window : windows) {
        auto layer = std::make_unique<DesktopLayer>(*m_desktop, *m_thumbnails, window->targetScreen());
        // The view gets a plain pointer; m_layers keeps the ownership.
        window->skView().addLayer(layer.get());
        m_layers.push_back(std::move(layer));
    }
}

void OwnDesktop::setUpErrands(bool errandsMode)
{
    if (errandsMode)
        Log::line("--errands: carrying Desktop items by click is not available yet; auto sort works.");
    // A watcher that exists marks the set-up as done, so the launch and later switch changes
    // together start a single one.
    if (m_watcher)
        return;
    m_runner = std::make_shared<DirectSortRunner>(*m_desktop, errandLog);
    m_watcher = std::make_unique<DesktopSortWatcher>(m_queue, m_settings);
    m_watcher->errands = m_runner;
    m_watcher->start(DesktopSortWatcher::interval);
    Log::line(m_settings.autoSort() ? "Auto sort on: every 4 s, one loose Desktop file is carried into its folder."
                                    : "Auto sort off.");
}

void OwnDesktop::install(DelegateServices& services, OwnDesktop& desktop, bool errandsMode)
{
    services.showDesktop = [&desktop](AppDelegate& delegate) { desktop.show(delegate.windows()); };
    services.setUpErrands = [&desktop, errandsMode](AppDelegate&) { desktop.setUpErrands(errandsMode); };
    // A switch turned on later sets the errands up then.
    desktop.m_settingsObserver = desktop.m_settings.observe([&desktop] {
        // The switches are read when the queued job runs, not when the change is told: one turned
        // on and off again before that sets nothing up.
        desktop.m_queue.post([&desktop] {
            if (desktop.m_settings.autoSort() || desktop.m_settings.manualErrands())
                desktop.setUpErrands(false);
        });
    });
}

}
