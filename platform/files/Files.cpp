#include "platform/files/Files.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dioravel::Files {

namespace {

std::string failure(std::string_view what, const std::filesystem::path& path, int error)
{
    std::string message(what);
    message.append(" ").append(path.string()).append(": ").append(std::strerror(error));
    return message;
}

std::filesystem::path absoluteFromEnvironment(const char* name, const std::filesystem::path& fallback)
{
    const char* value = std::getenv(name);
    if (value && value[0] == '/')
        return value;
    return fallback;
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd)
        : m_fd(fd)
    {
    }
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor& operator=(FileDescriptor&& other) noexcept
    {
        std::swap(m_fd, other.m_fd);
        return *this;
    }

    int get() const { return m_fd; }
    // Closes now, so that a failing close (a full disk on some file systems) can be reported.
    bool close()
    {
        int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(std::size_t(written));
    }
    return true;
}

// Unique per process and call, so concurrent writers of one target never share a temporary file.
std::filesystem::path temporaryBeside(const std::filesystem::path& target)
{
    static std::atomic<unsigned> counter { 0 };
    std::string name = ".";
    name.append(target.filename().string())
        .append(".tmp-")
        .append(std::to_string(::getpid()))
        .append("-")
        .append(std::to_string(counter.fetch_add(1, std::memory_order_relaxed)));
    return target.parent_path() / name;
}

// Makes the rename itself durable; a folder that cannot be opened or synced is not an error.
void syncFolder(const std::filesystem::path& folder)
{
    FileDescriptor fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0)
        ::fsync(fd.get());
}

}

std::filesystem::path home()
{
    if (const char* value = std::getenv("HOME"); value && value[0] != '\0')
        return value;
    char buffer[4096];
    passwd entry {};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return "/";
}

std::filesystem::path dataHome() { return absoluteFromEnvironment("XDG_DATA_HOME", home() / ".local" / "share"); }

std::filesystem::path configHome() { return absoluteFromEnvironment("XDG_CONFIG_HOME", home() / ".config"); }

std::filesystem::path cacheHome() { return absoluteFromEnvironment("XDG_CACHE_HOME", home() / ".cache"); }

Result<std::string> readWhole(const std::filesystem::path& path, std::size_t maxBytes)
{
    // Without O_NONBLOCK, opening a FIFO waits for a writer, possibly for ever.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0)
        return Error { failure("cannot open", path, errno) };
    struct stat info { };
    if (::fstat(fd.get(), &info) != 0)
        return Error { failure("cannot read", path, errno) };
    if (S_ISDIR(info.st_mode))
        return Error { failure("cannot read", path, EISDIR) };
    if (!S_ISREG(info.st_mode))
        return Error { "cannot read " + path.string() + ": not a regular file" };
    if (std::uint64_t(info.st_size) > maxBytes)
        return Error { "cannot read " + path.string() + ": larger than " + std::to_string(maxBytes) + " bytes" };

    std::string bytes;
    bytes.reserve(std::size_t(info.st_size));
    char chunk[65536];
    for (;;) {
        ssize_t count = ::read(fd.get(), chunk, sizeof chunk);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return Error { failure("cannot read", path, errno) };
        }
        if (count == 0)
            return bytes;
        // The file may grow while it is read; files under /proc report no size up front.
        if (bytes.size() + std::size_t(count) > maxBytes)
            return Error { "cannot read " + path.string() + ": larger than " + std::to_string(maxBytes) + " bytes" };
        bytes.append(chunk, std::size_t(count));
    }
}

namespace {

// The file a chain of symbolic links ends at (which may not exist yet), or the path itself.
Result<std::filesystem::path> followLinks(const std::filesystem::path& path)
{
    constexpr int maxLinks = 40; // the kernel's own limit for one lookup
    std::filesystem::path current = path;
    for (int followed = 0; followed <= maxLinks; ++followed) {
        struct stat info { };
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return current;
        std::error_code error;
        std::filesystem::path target = std::filesystem::read_symlink(current, error);
        if (error)
            return Error { "cannot follow " + current.string() + ": " + error.message() };
        current = target.is_absolute() ? target : current.parent_path() / target;
    }
    return Error { failure("cannot follow", path, ELOOP) };
}

}

Result<void> writeAtomically(const std::filesystem::path& path, std::string_view bytes, std::optional<unsigned> permissions)
{
    if (path.filename().empty())
        return Error { "cannot write " + path.string() + ": not a file path" };
    // A link is kept: the file it leads to is the one replaced.
    Result<std::filesystem::path> resolved = followLinks(path);
    if (!resolved)
        return resolved.error();
    const std::filesystem::path& target = *resolved;
    std::filesystem::path folder = target.parent_path();
    if (!folder.empty()) {
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error)
            return Error { "cannot make folder " + folder.string() + ": " + error.message() };
    }

    // A replaced file keeps its permissions; a new one gets the usual 0666 less the umask. Only
    // a regular file is replaced: a device node or a FIFO is not swapped for a file.
    mode_t mode = permissions ? mode_t(*permissions) : 0666;
    struct stat existing { };
    bool keepMode = ::stat(target.c_str(), &existing) == 0;
    if (keepMode && S_ISDIR(existing.st_mode))
        return Error { failure("cannot write", path, EISDIR) };
    if (keepMode && !S_ISREG(existing.st_mode))
        return Error { "cannot write " + path.string() + ": not a regular file" };

    // An unnamed file vanishes by itself if this process is killed before it is given a name.
    std::filesystem::path temporary = temporaryBeside(target);
    FileDescriptor fd(::open(folder.empty() ? "." : folder.c_str(), O_WRONLY | O_TMPFILE | O_CLOEXEC, mode));
    bool unnamed = fd.get() >= 0;
    if (!unnamed && errno != EOPNOTSUPP && errno != EISDIR)
        return Error { failure("cannot write", path, errno) };
    if (!unnamed)
        fd = FileDescriptor(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    if (fd.get() < 0)
        return Error { failure("cannot write", path, errno) };
    bool named = !unnamed;
    auto abandon = [&](int error) {
        if (named)
            ::unlink(temporary.c_str());
        return Error { failure("cannot write", path, error) };
    };
    if (permissions && ::fchmod(fd.get(), mode_t(*permissions)) != 0)
        return abandon(errno);
    if (!permissions && keepMode && ::fchmod(fd.get(), existing.st_mode & 07777) != 0)
        return abandon(errno);
    if (!writeAll(fd.get(), bytes) || ::fsync(fd.get()) != 0)
        return abandon(errno);
    if (unnamed) {
        std::string self = "/proc/self/fd/" + std::to_string(fd.get());
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) != 0)
            return abandon(errno);
        named = true;
    }
    if (!fd.close())
        return abandon(errno);
    if (::rename(temporary.c_str(), target.c_str()) != 0)
        return abandon(errno);
    syncFolder(folder);
    return {};
}

}

namespace dioravel::Files {

Result<std::filesystem::path> moveAside(const std::filesystem::path& path)
{
    constexpr int maxAsideNames = 100;
    for (int attempt = 1; attempt <= maxAsideNames; ++attempt) {
        std::filesystem::path aside = path;
        aside += attempt == 1 ? ".corrupt" : ".corrupt-" + std::to_string(attempt);
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0)
            return aside;
        if (errno != EEXIST)
            return Error { "could not move " + path.string() + " aside: " + std::strerror(errno) };
    }
    return Error { "could not move " + path.string() + " aside: every free name is taken" };
}

}
