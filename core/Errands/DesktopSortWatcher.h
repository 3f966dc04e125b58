#pragma once

#include "core/Errands/SortRunner.h"
#include "platform/runloop/SourceHandle.h"

#include <cstdint>
#include <memory>

namespace dioravel {

class DesktopSortSettings;
class MainQueue;

// The repeating timer of the auto-sort: each tick starts one quiet sort step through the fishing
// runner while the lake is shown, else through the errand runner, unless either runner is busy.
// The timer runs only while auto sort is on, so that a program with it off never wakes for it: a
// tick that finds it off stops, and switching it on starts the timer again. Holds both runners
// weakly. Main thread only.
class DesktopSortWatcher {
public:
    static constexpr double interval = 4;

    // `queue` and `settings` must outlive the watcher.
    DesktopSortWatcher(MainQueue& queue, DesktopSortSettings& settings);
    ~DesktopSortWatcher();
    DesktopSortWatcher(const DesktopSortWatcher&) = delete;
    DesktopSortWatcher& operator=(const DesktopSortWatcher&) = delete;

    std::weak_ptr<SortRunner> errands;
    std::weak_ptr<SortRunner> fisher;

    // Starts the timer while auto sort is on, replacing one started before.
    void start(double every);
    void tick();
    bool ticking() const { return m_timer.active(); }

private:
    void follow();

    MainQueue& m_queue;
    DesktopSortSettings& m_settings;
    std::uint64_t m_observer;
    double m_every = interval;
    SourceHandle m_timer;
    SourceHandle m_followUp;
};

}
