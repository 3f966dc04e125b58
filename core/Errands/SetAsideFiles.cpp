/*
 * Keeps a growing wait for each path whose move failed, tied to the file's state at that failure.
 * `failed` sets or doubles the wait, `waiting` compares the file on disk with the recorded state,
 * and `forget` ends it.
 */
#include "core/Errands/SetAsideFiles.h"

#include <algorithm>
#include <sys/stat.h>

namespace dioravel {

std::optional<SetAsideFiles::Version> SetAsideFiles::Version::of(const std::filesystem::path& file)
{
    struct stat info { };
    // A symbolic link is judged by itself, not by what it points to.
    if (::lstat(file.c_str(), &info) != 0)
        return std::nullopt;
    return Version { info.st_dev, info.st_ino, info.st_size, info.st_mtim };
}

bool SetAsideFiles::Version::operator==(const Version& other) const
{
    return device == other.device && inode == other.inode && size == other.size
        && modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
}

void SetAsideFiles::failed(const std::filesystem::path& file, double now)
{
    std::optional<Version> version = Version::of(file);
    auto [at, fresh] = m_files.try_emplace(file);
    Entry& entry = at->second;
    const bool sameFile = !fresh && entry.version == version;
    // Repeated failures wait 60, 120, 240, 480, 960, 1920 and then 3600 seconds; a changed file
    // starts again at 60.
    entry.wait = sameFile ? std::min(entry.wait * 2, longestWait) : firstWait;
    entry.until = now + entry.wait;
    entry.version = version;
}

void SetAsideFiles::forget(const std::filesystem::path& file) { m_files.erase(file); }

bool SetAsideFiles::waiting(const std::filesystem::path& file, double now)
{
    auto at = m_files.find(file);
    if (at == m_files.end())
        return false;
    // Two missing versions compare equal, so a file that could not be read either time needs the
    // second test.
    if (at->second.version != Version::of(file) || !at->second.version) {
        m_files.erase(at);
        return false;
    }
    // An entry whose wait is over stays, so that another failure doubles the wait.
    return now < at->second.until;
}

}
