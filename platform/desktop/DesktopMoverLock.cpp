#include "platform/desktop/DesktopMoverLock.h"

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

std::filesystem::path absoluteVariable(const char* name)
{
    const char* value = std::getenv(name);
    if (!value || !std::filesystem::path(value).is_absolute())
        return {};
    return value;
}

// Where the lock files live: the runtime folder is the user's alone; the cache folder may not
// be, so ours inside it is.
std::filesystem::path lockFolder()
{
    if (std::filesystem::path runtime = absoluteVariable("XDG_RUNTIME_DIR"); !runtime.empty())
        return runtime;
    std::filesystem::path cache = absoluteVariable("XDG_CACHE_HOME");
    if (cache.empty()) {
        std::filesystem::path home = absoluteVariable("HOME");
        cache = (home.empty() ? std::filesystem::path("/tmp") : home) / ".cache";
    }
    return cache / ("dioravel-locks-" + std::to_string(::getuid()));
}

// The folder of the lock file, made when missing; refused unless it is the user's alone, where no
// one else could hold the lock in the user's stead.
Result<void> ownFolder(const std::filesystem::path& folder)
{
    std::error_code ignored;
    std::filesystem::create_directories(folder.parent_path(), ignored);
    ::mkdir(folder.c_str(), 0700);
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0)
        return Error { "the lock folder " + folder.string() + " cannot be made: " + std::strerror(errno) };
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid() || (info.st_mode & 077) != 0)
        return Error { "the lock folder " + folder.string() + " is not the user's alone" };
    return {};
}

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
    std::filesystem::path canonical = std::filesystem::weakly_canonical(std::filesystem::absolute(desktop, error), error);
    char name[48];
    std::snprintf(name, sizeof name, "dioravel-desktop-%016llx.lock",
        static_cast<unsigned long long>(pathHash((error ? desktop : canonical).string())));
    return lockFolder() / name;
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
        if (auto folder = ownFolder(m_file.parent_path()); !folder)
            return folder;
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
