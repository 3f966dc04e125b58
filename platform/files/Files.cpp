#include "platform/files/Files.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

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
    explicit FileDescriptor(int fd) : m_fd(fd) { }
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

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

Result<std::string> readWhole(const std::filesystem::path& path, std::size_t maxBytes)
{
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        return Error { failure("cannot open", path, errno) };
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        return Error { failure("cannot read", path, errno) };
    if (S_ISDIR(info.st_mode))
        return Error { failure("cannot read", path, EISDIR) };
    auto tooLarge = [&] {
        return Error { "cannot read " + path.string() + ": larger than " + std::to_string(maxBytes) + " bytes" };
    };
    if (S_ISREG(info.st_mode) && std::uint64_t(info.st_size) > maxBytes)
        return tooLarge();

    std::string bytes;
    if (S_ISREG(info.st_mode))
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
        // The file may grow while it is read, and pipes have no size up front.
        if (bytes.size() + std::size_t(count) > maxBytes)
            return tooLarge();
        bytes.append(chunk, std::size_t(count));
    }
}

Result<void> writeAtomically(const std::filesystem::path& path, std::string_view bytes)
{
    if (path.filename().empty())
        return Error { "cannot write " + path.string() + ": not a file path" };
    std::filesystem::path folder = path.parent_path();
    if (!folder.empty()) {
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error)
            return Error { "cannot make folder " + folder.string() + ": " + error.message() };
    }

    // A replaced file keeps its permissions; a new one gets the usual 0666 less the umask.
    mode_t mode = 0666;
    struct stat existing {};
    bool keepMode = ::stat(path.c_str(), &existing) == 0;

    std::filesystem::path temporary = temporaryBeside(path);
    FileDescriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    if (fd.get() < 0)
        return Error { failure("cannot write", temporary, errno) };
    auto abandon = [&](int error) {
        ::unlink(temporary.c_str());
        return Error { failure("cannot write", path, error) };
    };
    if (keepMode && ::fchmod(fd.get(), existing.st_mode & 07777) != 0)
        return abandon(errno);
    if (!writeAll(fd.get(), bytes) || ::fsync(fd.get()) != 0)
        return abandon(errno);
    if (!fd.close())
        return abandon(errno);
    if (::rename(temporary.c_str(), path.c_str()) != 0)
        return abandon(errno);
    syncFolder(folder);
    return {};
}

}
