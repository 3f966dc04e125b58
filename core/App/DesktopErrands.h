#pragma once

#include "core/Errands/DesktopSortWatcher.h"
#include "core/Errands/ErrandInput.h"
#include "core/Errands/ErrandRunner.h"

#include <memory>
#include <vector>

namespace dioravel {

class AppDelegate;
struct Click;
class Desktop;
class DesktopSortSettings;
class Display;
class ErrandOverlay;
class ErrandOverlays;
class ErrandScene;
class MainQueue;
class Thumbnails;
class View;

// The avatar's Desktop errands in the running program: the runner, the click watcher and the
// auto-sort watcher, and the errand layers on every wallpaper window. Main thread only.
class DesktopErrands {
public:
    // Everything given must outlive the object.
    DesktopErrands(MainQueue& queue, Display& display, Desktop& desktop, Thumbnails& thumbnails,
        DesktopSortSettings& settings);
    ~DesktopErrands();
    DesktopErrands(const DesktopErrands&) = delete;
    DesktopErrands& operator=(const DesktopErrands&) = delete;

    bool isSetUp() const { return m_runner != nullptr; }
    // Makes the runner and starts the watcher, once; then wires the delegate's windows.
    void setUp(AppDelegate& delegate);
    // New errand layers for the delegate's current windows; while an errand runs, once it ends,
    // so that its layers stay on screen.
    void rewire(AppDelegate& delegate);

    // A press on the Desktop, for the click watcher; true when an errand takes it, so that the
    // folder under it is not opened.
    bool press(const Click& click);

    const std::shared_ptr<ErrandRunner>& runner() const { return m_runner; }

private:
    void wire(AppDelegate& delegate);
    // Tells the scenes wired last that their windows' frames are no longer theirs to read.
    void unwire();

    MainQueue& m_queue;
    Display& m_display;
    Desktop& m_desktop;
    Thumbnails& m_thumbnails;
    DesktopSortSettings& m_settings;
    std::shared_ptr<ErrandRunner> m_runner;
    std::unique_ptr<DesktopSortWatcher> m_watcher;
    std::unique_ptr<ErrandInput> m_input;
    // Where the current layers are drawn, and the scenes told where their frames are.
    std::vector<std::pair<View*, ErrandOverlay*>> m_attached;
    std::vector<std::weak_ptr<ErrandScene>> m_framed;
};

}
