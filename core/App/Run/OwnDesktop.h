#pragma once

#include "core/App/Run/DesktopClicks.h"
#include "core/App/Run/DesktopControl.h"
#include "core/App/Run/DesktopErrands.h"
#include "core/Campus/CourseDesktop.h"
#include "core/Campus/CourseOrganizer.h"
#include "platform/desktop/Desktop.h"
#include "platform/desktop/DesktopLayer.h"
#include "platform/desktop/FolderWatch.h"
#include "platform/desktop/Thumbnails.h"

#include <memory>
#include <vector>

namespace dioravel {

class DesktopSortSettings;
class Display;
class MainQueue;
class WallpaperWindow;
class WorkerPool;

// The Desktop on the wallpaper: the Desktop folder's icons over every window, their presses,
// drags and double-clicks, the folder and the icons' positions file watched for changes, and the
// auto-sort once errands are wanted; a switch turned on later sets the errands up then. Main
// thread only.
class OwnDesktop final : public DesktopControl {
public:
    // Everything given must outlive the object. A run without a Desktop folder (DesktopFolder::locate
    // says why) makes none: it shows no icons and runs no errands.
    OwnDesktop(Display& display, MainQueue& queue, WorkerPool& pool, DesktopSortSettings& settings, DesktopFolder folder);
    ~OwnDesktop() override;
    OwnDesktop(const OwnDesktop&) = delete;
    OwnDesktop& operator=(const OwnDesktop&) = delete;

    // Puts the icons on the delegate's windows, after every rebuild of them.
    void show(AppDelegate& delegate) override;
    // Starts the errands and the auto-sort watcher, once.
    void setUpErrands(AppDelegate& delegate) override;
    void rewireErrands(AppDelegate& delegate) override { m_errands->rewire(delegate); }
    Result<void> goFishing(AppDelegate& delegate) override { return m_errands->goFishing(delegate); }

    Desktop& desktop() { return *m_desktop; }
    DesktopErrands& errands() { return *m_errands; }
    // The course organizer over these icons, made on first use (it reads the campus map then).
    CourseOrganizer& organizer();

private:
    void settingsChanged();

    Display& m_display;
    MainQueue& m_queue;
    DesktopSortSettings& m_settings;
    std::unique_ptr<Desktop> m_desktop;
    std::unique_ptr<Thumbnails> m_thumbnails;
    std::unique_ptr<FolderWatch> m_watch;
    std::unique_ptr<FolderWatch> m_positionsWatch;
    std::vector<std::unique_ptr<DesktopLayer>> m_layers;
    std::unique_ptr<DesktopErrands> m_errands;
    std::unique_ptr<DesktopClicks> m_clicks;
    std::unique_ptr<CourseDesktop> m_courseDesktop;
    std::unique_ptr<CourseOrganizer> m_organizer;
    // The delegate whose windows show the Desktop, once it has shown them.
    AppDelegate* m_delegate = nullptr;
    std::uint64_t m_settingsObserver = 0;
};

}
