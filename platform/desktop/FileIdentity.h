#pragma once

#include <cstdint>
#include <sys/stat.h>

namespace dioravel {

// What tells one file from another, and a file from itself changed: its device and inode, its
// type, size, and modification and change times.
struct FileIdentity {
    struct Time {
        std::int64_t seconds = 0;
        std::int64_t nanoseconds = 0;
        friend bool operator==(const Time&, const Time&) = default;
    };

    dev_t device = 0;
    ino_t inode = 0;
    mode_t type = 0;
    off_t size = 0;
    Time modified;
    Time changed;

    static FileIdentity of(const struct stat& info)
    {
        return { info.st_dev, info.st_ino, mode_t(info.st_mode & S_IFMT), info.st_size,
            { info.st_mtim.tv_sec, info.st_mtim.tv_nsec }, { info.st_ctim.tv_sec, info.st_ctim.tv_nsec } };
    }

    // The same file, changed or not.
    bool sameItem(const FileIdentity& other) const { return device == other.device && inode == other.inode; }

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

}
