/*
 * Lets one copy of a program hold a named lock in a folder and other copies learn its pid. What
 * counts is the flock on the open file, not that the file exists: it goes when the descriptor is
 * closed, also at the process's end. A copy that finds the lock taken keeps the file open, so that
 * holder() can read the pid from it.
 */
#include "platform/notify/CopyLock.h"

#include "platform/notify/NoteFolder.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

namespace dioravel {

Result<CopyLock> CopyLock::take(const std::filesystem::path& folder, std::string_view name)
{
    if (Result<void> safe = NoteFolder::make(folder); !safe)
        return safe.error();
    const std::filesystem::path path = folder / (std::string(name) + ".lock");
    // Not followed when a link: the folder is the user's alone, but a link in it could still lead out.
    int file = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (file < 0)
        return Error { "the lock " + path.string() + " cannot be opened: " + std::strerror(errno) };
    if (::flock(file, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            return CopyLock(file, false);
        // The message is built before close(), which may change errno.
        Error error { "the lock " + path.string() + " cannot be taken: " + std::strerror(errno) };
        ::close(file);
        return error;
    }
    const std::string pid = std::to_string(::getpid());
    // Emptied first, or a shorter pid would keep the old tail: 99 over 12345 would read 99345.
    // This comes after the lock, so a copy that loses never wipes the holder's pid.
    if (::ftruncate(file, 0) != 0 || ::pwrite(file, pid.data(), pid.size(), 0) != ssize_t(pid.size())) {
        Error error { "the lock " + path.string() + " cannot be written: " + std::strerror(errno) };
        ::close(file);
        return error;
    }
    return CopyLock(file, true);
}

CopyLock::CopyLock(CopyLock&& other) noexcept
    : m_file(std::exchange(other.m_file, -1))
    , m_held(std::exchange(other.m_held, false))
{
}

CopyLock& CopyLock::operator=(CopyLock&& other) noexcept
{
    if (this != &other) {
        // Gives up the lock this object may hold before taking over the other's.
        if (m_file >= 0)
            ::close(m_file);
        m_file = std::exchange(other.m_file, -1);
        m_held = std::exchange(other.m_held, false);
    }
    return *this;
}

CopyLock::~CopyLock()
{
    if (m_file >= 0)
        ::close(m_file);
}

std::optional<pid_t> CopyLock::holder() const
{
    if (m_held || m_file < 0)
        return std::nullopt;
    std::array<char, 24> text {};
    ssize_t length = ::pread(m_file, text.data(), text.size(), 0);
    // The file can be empty while the holder has the lock but has not yet written its pid.
    if (length <= 0)
        return std::nullopt;
    pid_t pid = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + length, pid);
    if (error != std::errc() || end != text.data() + length || pid <= 0)
        return std::nullopt;
    return pid;
}

}
