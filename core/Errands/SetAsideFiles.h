#pragma once

#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <sys/types.h>

namespace dioravel {

// Files whose move failed, left out of the sort for a while so that the others are sorted first:
// a minute after the first failure, twice as long after each further one, at most an hour. A file
// that changed since (its size, modification time or inode) is forgotten and sorted again at once.
// Times are the main queue's seconds.
class SetAsideFiles {
public:
    static constexpr double firstWait = 60;
    static constexpr double longestWait = 3600;

    // Sets the file aside after a failed move at `now`.
    void failed(const std::filesystem::path& file, double now);
    // Forgets the file: it moved.
    void forget(const std::filesystem::path& file);
    // Whether the file still waits at `now`; a file that changed or went is forgotten.
    bool waiting(const std::filesystem::path& file, double now);

private:
    // What tells one version of a file from the next.
    struct Version {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        timespec modified {};

        static std::optional<Version> of(const std::filesystem::path& file);
        bool operator==(const Version& other) const;
    };
    struct Entry {
        std::optional<Version> version;
        double wait = 0;
        double until = 0;
    };
    std::map<std::filesystem::path, Entry> m_files;
};

}
