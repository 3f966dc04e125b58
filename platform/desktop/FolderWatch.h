#pragma once

#include "platform/runloop/SourceHandle.h"

#include <filesystem>
#include <functional>

namespace dioravel {

class MainQueue;

// Tells when entries of a folder are added, removed, renamed or rewritten, a short moment after a
// burst of changes settles. A folder that does not exist yet is waited for on the nearest folder
// above it that does, so that nothing wakes until an entry comes there; only where that cannot be
// watched either is it looked for again every few seconds. Main thread only.
class FolderWatch {
public:
    static constexpr double settleDelay = 0.15;
    static constexpr double retryInterval = 2;

    FolderWatch(MainQueue& queue, std::filesystem::path folder, std::function<void()> changed);
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    bool watching() const { return m_watch >= 0; }

private:
    void watch();
    void watchAbove();
    void forgetAbove();
    void readEvents();
    void settleThenReport();

    MainQueue& m_queue;
    std::filesystem::path m_folder;
    std::function<void()> m_changed;
    int m_inotify = -1;
    int m_watch = -1;
    int m_aboveWatch = -1;
    std::filesystem::path m_above;
    SourceHandle m_readable;
    SourceHandle m_settle;
    SourceHandle m_retry;
};

}
