#pragma once

#include "platform/runloop/SourceHandle.h"

#include <filesystem>
#include <functional>
#include <string>

namespace dioravel {

class MainQueue;

// The outside message watcher as the studio sees it, through two files in its folder
// (~/.havrelle): the switch file "imessage_tracking", which either side may write ("off" in any
// case, trimmed, means off; anything else, or no readable file, means on), and the heartbeat
// "imessage_watcher.heartbeat", whose modification time says the watcher is alive. Refreshed
// when started and then every second. Main thread only.
class IMessageTracking {
public:
    static constexpr double interval = 1.0;
    // A heartbeat older than this means no watcher runs.
    static constexpr double freshSeconds = 5.0;
    static constexpr const char* switchName = "imessage_tracking";
    static constexpr const char* heartbeatName = "imessage_watcher.heartbeat";

    // `wallNow` gives seconds since 1970, the scale of file times.
    IMessageTracking(MainQueue& queue, std::filesystem::path folder, std::function<double()> wallNow);
    ~IMessageTracking();
    IMessageTracking(const IMessageTracking&) = delete;
    IMessageTracking& operator=(const IMessageTracking&) = delete;

    // Refreshes at once and then every interval; a second call changes nothing.
    void start();
    void refresh();

    bool enabled() const { return m_enabled; }
    bool watcherRunning() const { return m_watcherRunning; }
    // Writes the switch file (failures are left for the next refresh to show) and shows the value.
    void setEnabled(bool on);

    // Told whenever a field changes.
    void onChange(std::function<void()> observer) { m_onChange = std::move(observer); }

private:
    bool switchSaysOn() const;
    bool heartbeatFresh() const;
    void changed();

    MainQueue& m_queue;
    std::filesystem::path m_folder;
    std::function<double()> m_wallNow;
    bool m_enabled = true;
    bool m_watcherRunning = false;
    SourceHandle m_timer;
    std::function<void()> m_onChange;
};

}
