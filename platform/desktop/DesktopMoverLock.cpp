/*
 * Maps a Desktop folder to one lock file name by hashing its path, then holds an exclusive flock
 * on that file while the descriptor stays open. fileFor only works out a path; the folder and the
 * file are made by the first take. A take that finds the lock busy keeps the descriptor, so a
 * later take goes straight to flock.
 */
#include "platform/desktop/DesktopMoverLock.h"

#include "platform/files/LockFolder.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dioravel {

namespace {

// FNV-1a: a stable name for a path, the same in every build of the program.
std::uint64_t pathHash(const std::string& text)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

}

std::filesystem::path DesktopMoverLock::fileFor(const std::filesystem::path& desktop)
{
    std::error_code error;
    // Resolves links and dots so that two spellings of one folder give one name; when
    // weakly_canonical fails, the path is hashed as given.
    std::filesystem::path canonical = std::filesystem::weakly_canonical(std::filesystem::absolute(desktop, error), error);
    char name[48];
    std::snprintf(name, sizeof name, "dioravel-desktop-%016llx.lock",
        static_cast<unsigned long long>(pathHash((error ? desktop : canonical).string())));
    return LockFolder::path() / name;
}

DesktopMoverLock::DesktopMoverLock(std::filesystem::path file)
    : m_file(std::move(file))
{
}

DesktopMoverLock::~DesktopMoverLock()
{
    if (m_fd >= 0)
        ::close(m_fd); // closing releases the lock
}

Result<void> DesktopMoverLock::take()
{
    if (m_held)
        return {};
    if (m_fd < 0) {
        if (auto folder = LockFolder::prepare(m_file.parent_path()); !folder)
            return folder;
        // O_CLOEXEC keeps a program started from this one from inheriting the descriptor, which
        // would hold the lock after this process ends.
        m_fd = ::open(m_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (m_fd < 0)
            return Error { "the lock file " + m_file.string() + " cannot be opened: " + std::strerror(errno) };
    }
    int locked;
    do
        locked = ::flock(m_fd, LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        if (errno == EWOULDBLOCK)
            return Error { "another running copy moves the files on this Desktop" };
        return Error { "the lock file " + m_file.string() + " cannot be locked: " + std::strerror(errno) };
    }
    m_held = true;
    return {};
}

}
