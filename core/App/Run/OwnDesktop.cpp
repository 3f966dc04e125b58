/*
 * Builds the Desktop with its thumbnails, folder watches, errands and click handling, and joins
 * them by callbacks. Changes on disk arrive through the two watches, which reload the icons or
 * their positions; clicks and drags go from the display to the click handler. A settings change is
 * posted to the main queue and may set the errands up, but only after show() has stored a
 * delegate. The destructor takes back the callbacks held by the display and the settings.
 */
#include "core/App/Run/OwnDesktop.h"

#include "core/App/Run/AppDelegate.h"
#include "core/App/Run/WallpaperWindow.h"
#include "core/App/Settings/AppPaths.h"
#include "core/Campus/KestrowMap.h"
#include "core/Errands/DesktopSortSettings.h"
#include "platform/base/Log.h"
#include "platform/desktop/IconArt.h"
#include "platform/desktop/IconLayout.h"
#include "platform/display/Display.h"
#include "platform/runloop/MainQueue.h"

#include <algorithm>

namespace dioravel {

OwnDesktop::OwnDesktop(Display& display, MainQueue& queue, WorkerPool& pool, DesktopSortSettings& settings, DesktopFolder folder)
    : m_display(display)
    , m_queue(queue)
    , m_settings(settings)
{
    Desktop::Services services;
    services.screens = [&display] { return display.screens(); };
    services.overWindow = [&display](Point point) { return display.isOverWindow(point); };
    services.active = [&display] { return display.desktopActive(); };
    // The callback reads m_desktop and m_thumbnails, both still null at this point, so it must not
    // run before the constructor has made them.
    services.picture = [this](const DesktopIcon& icon, bool selected) -> std::optional<IconPixels> {
        // At the scale of the screen the icon is on, as that screen's layer draws it.
        std::vector<Screen> screens = m_display.screens();
        auto on = std::find_if(screens.begin(), screens.end(),
            [&](const Screen& screen) { return IconLayout::contains(screen.frame, icon.centre); });
        // An icon whose centre is on no screen takes the first screen's scale, or 1 when there are
        // no screens.
        double scale = on != screens.end() ? on->backingScaleFactor : screens.empty() ? 1
                                                                                      : screens.front().backingScaleFactor;
        // Only image icons ask for a thumbnail, sized in pixels for this scale; other kinds are
        // drawn with a null one.
        const Image* thumbnail = icon.kind == IconKind::image
            ? m_thumbnails->get(m_desktop->folder() / icon.name, icon.modified, IconArt::iconPixels(scale))
            : nullptr;
        return IconPixels { IconArt::draw({ icon.name, icon.kind, thumbnail, selected }, scale), IconArt::rect(icon.centre) };
    };
    Log::topic("desktop", "showing " + folder.path().string());
    m_desktop = std::make_unique<Desktop>(folder, std::make_unique<DesktopPositions>(DesktopPositions::defaultFile()),
        std::move(services));
    // The callback dereferences m_desktop, so the Desktop is made first. The member order matters
    // too: m_thumbnails is declared later and is therefore destroyed before the Desktop.
    m_thumbnails = std::make_unique<Thumbnails>(pool, [this](const std::string& name) { m_desktop->touch(name); });
    m_watch = std::make_unique<FolderWatch>(m_queue, m_desktop->folder(), [this] { m_desktop->reload(); });
    // --organize and --return-folders keep the icons' places from other processes.
    m_positionsWatch = std::make_unique<FolderWatch>(m_queue, m_desktop->positions().file().parent_path(),
        [this] { m_desktop->reloadPositions(); });
    // The errands are handed the Desktop and the thumbnails, and the click handler is handed the
    // errands, so these are made in this order.
    m_errands = std::make_unique<DesktopErrands>(m_queue, m_display, *m_desktop, *m_thumbnails, m_settings);
    m_clicks = std::make_unique<DesktopClicks>(*m_desktop, *m_errands);
    m_display.onClick([this](const Click& click) { m_clicks->press(click); });
    m_display.onDrag([this](const PointerDrag& drag) { m_clicks->drag(drag); });
    m_settingsObserver = m_settings.observe([this] { m_queue.post([this] { settingsChanged(); }); });
}

OwnDesktop::~OwnDesktop()
{
    // The display and the settings outlive this object and their callbacks capture it, so they are
    // detached before any member is destroyed.
    m_display.onClick({});
    m_display.onDrag({});
    m_settings.stopObserving(m_settingsObserver);
}

void OwnDesktop::show(AppDelegate& delegate)
{
    m_delegate = &delegate;
    // The windows the old layers were on are gone already.
    m_layers.clear();
    m_desktop->reload();
    for (const auto& window : delegate.windows()) {
        auto layer = std::make_unique<DesktopLayer>(*m_desktop, *m_thumbnails, window->targetScreen());
        // The view gets a plain pointer while m_layers keeps ownership; moving the unique_ptr into
        // the vector leaves the layer's address unchanged.
        window->skView().addLayer(layer.get());
        m_layers.push_back(std::move(layer));
    }
}

void OwnDesktop::setUpErrands(AppDelegate& delegate) { m_errands->setUp(delegate); }

CourseOrganizer& OwnDesktop::organizer()
{
    // Both objects are made on the first call and kept, so later calls return the same organizer.
    if (!m_organizer) {
        // Glides show their in-between steps without writing each to the positions file.
        m_courseDesktop = std::make_unique<CourseDesktop>(
            *m_desktop, [this] { return m_display.screens(); },
            [this](const std::string& name, Point centre) { m_desktop->showAt(name, centre); });
        m_organizer = std::make_unique<CourseOrganizer>(m_queue, *m_courseDesktop, KestrowMap::shared(), AppPaths::dataFolder());
    }
    return *m_organizer;
}

void OwnDesktop::settingsChanged()
{
    // Either switch is enough to set the errands up; turning both off undoes nothing here.
    if (m_delegate && (m_settings.autoSort() || m_settings.manualErrands()))
        setUpErrands(*m_delegate);
}

}
