#pragma once

#include <filesystem>

namespace dioravel {

// An advisory lock held on a lock file for as long as the object lives, shared by every process
// that locks the same path. The lock file is made when missing and left in place.
class FileLock {
public:
    // Waits for the lock. When the lock file cannot be made or locked, holds nothing.
    explicit FileLock(const std::filesystem::path& lockFile);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

}
