#pragma once

#include "core/Errands/SortRunner.h"
#include "platform/runloop/SourceHandle.h"

#include <memory>

namespace dioravel {

class DesktopSortSettings;
class MainQueue;

// The repeating timer of the auto-sort: each tick starts one quiet sort step through the fishing
// runner while the lake is shown, else through the errand runner, unless auto sort is off or
// either runner is busy. Holds both runners weakly. Main thread only.
class DesktopSortWatcher {
public:
    static constexpr double interval = 4;

    // `queue` and `settings` must outlive the watcher.
    DesktopSortWatcher(MainQueue& queue, const DesktopSortSettings& settings);
    ~DesktopSortWatcher();
    DesktopSortWatcher(const DesktopSortWatcher&) = delete;
    DesktopSortWatcher& operator=(const DesktopSortWatcher&) = delete;

    std::weak_ptr<SortRunner> errands;
    std::weak_ptr<SortRunner> fisher;

    // Starts the timer, replacing one started before.
    void start(double every);
    void tick();

private:
    MainQueue& m_queue;
    const DesktopSortSettings& m_settings;
    SourceHandle m_timer;
};

}
