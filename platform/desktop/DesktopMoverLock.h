#pragma once

#include "platform/base/Result.h"

#include <filesystem>

namespace dioravel {

// The right to move files on one Desktop, held by one running copy of the program at a time: an
// advisory lock on a file named after the Desktop. A copy that cannot take it leaves the files
// alone; the lock goes with the object, or with the process however it ends.
class DesktopMoverLock {
public:
    // The lock file of the Desktop folder at `desktop`, named after its canonical path: in
    // $XDG_RUNTIME_DIR, else in a folder only the user may enter under the user's cache folder.
    static std::filesystem::path fileFor(const std::filesystem::path& desktop);

    explicit DesktopMoverLock(std::filesystem::path file);
    ~DesktopMoverLock();
    DesktopMoverLock(const DesktopMoverLock&) = delete;
    DesktopMoverLock& operator=(const DesktopMoverLock&) = delete;

    // Takes the lock when no one else holds it, without waiting; held once taken. The failure
    // says why: another holder, or a lock file that cannot be opened.
    Result<void> take();
    bool held() const { return m_held; }
    const std::filesystem::path& file() const { return m_file; }

private:
    std::filesystem::path m_file;
    int m_fd = -1;
    bool m_held = false;
};

}
