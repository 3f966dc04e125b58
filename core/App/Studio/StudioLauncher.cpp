/*
 * Builds the studio host and its optional tray, then passes requests on to the host: an early open
 * is remembered until makeHost, while an early world is dropped.
 */
#include "core/App/Studio/StudioLauncher.h"

#include "core/App/Run/OwnDesktop.h"
#include "core/App/Settings/AppPaths.h"
#include "core/App/Settings/Keys.h"
#include "core/Campus/KestrowMap.h"
#include "core/Campus/ScheduleReader.h"
#include "core/Studio/CampusSchedule.h"

#include <filesystem>

namespace dioravel {

namespace {

// No folder stays no folder; "a/../b" in a run started from "/home" becomes "/home/b", worked out
// on the text alone, so links are not followed.
std::optional<std::string> absoluteFolder(const std::optional<std::string>& folder)
{
    if (!folder)
        return std::nullopt;
    return std::filesystem::absolute(*folder).lexically_normal().string();
}

}

StudioLauncher::StudioLauncher(MainQueue& queue, Display& display, Defaults& defaults, Parts parts)
    : m_queue(queue)
    , m_display(display)
    , m_defaults(defaults)
    , m_parts(std::move(parts))
{
}

void StudioLauncher::makeHost(AppDelegate& delegate, bool show)
{
    StudioHost::Services services = m_parts.host;
    if (OwnDesktop* desktop = m_parts.desktop) {
        // The organizer is looked up when it is called for, not here; the schedule must be in
        // place before the services are moved into the host.
        services.classes = std::make_shared<CampusSchedule>(m_queue,
            CampusSchedule::Services { { ScheduleReader::Service::configuredURL(), &StudioModel::programKey }, &KestrowMap::shared,
                [desktop]() -> CourseOrganizer& { return desktop->organizer(); }, AppPaths::dataFolder() });
    }
    m_host = std::make_unique<StudioHost>(m_queue, m_defaults, delegate, Keys::root(), absoluteFolder(m_parts.worldFolder),
        absoluteFolder(m_parts.avatarFolder), std::move(services));
    // The tray takes a reference to the host, so the host has to exist first.
    if (m_parts.tray)
        m_tray = std::make_unique<StudioTray>(m_display, *m_host, delegate, *m_parts.tray);
    if (show || m_openAsked)
        m_host->openStudio();
}

void StudioLauncher::showWorld(const WallpaperWorld& world)
{
    if (m_host)
        m_host->applyWorld(world);
}

void StudioLauncher::open()
{
    if (m_host)
        m_host->openStudio();
    else
        m_openAsked = true;
}

}
