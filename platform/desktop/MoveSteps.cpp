#include "platform/desktop/MoveSteps.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <dirent.h>

namespace dioravel {

namespace {

constexpr std::size_t copyChunk = 1 << 20;

// Closes a descriptor at the end of the scope.
struct Descriptor {
    int fd = -1;
    explicit Descriptor(int fd) : fd(fd) { }
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
};

int copyFile(const std::filesystem::path& from, const std::filesystem::path& to, const struct stat& info)
{
    Descriptor source(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (source.fd < 0)
        return errno;
    Descriptor target(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, info.st_mode & 07777));
    if (target.fd < 0)
        return errno;
    std::vector<char> buffer(copyChunk);
    for (;;) {
        ssize_t got = ::read(source.fd, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (got == 0)
            break;
        for (ssize_t written = 0; written < got;) {
            ssize_t put = ::write(target.fd, buffer.data() + written, std::size_t(got - written));
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                return errno;
            }
            written += put;
        }
    }
    const struct timespec times[2] = { info.st_atim, info.st_mtim };
    ::futimens(target.fd, times);
    if (::close(target.fd) != 0) {
        target.fd = -1;
        return errno;
    }
    target.fd = -1;
    return 0;
}

int copyTree(const std::filesystem::path& from, const std::filesystem::path& to)
{
    struct stat info {};
    if (::lstat(from.c_str(), &info) != 0)
        return errno;
    if (S_ISREG(info.st_mode))
        return copyFile(from, to, info);
    if (S_ISLNK(info.st_mode)) {
        std::string target(std::size_t(info.st_size > 0 ? info.st_size : 4096) + 1, '\0');
        ssize_t length = ::readlink(from.c_str(), target.data(), target.size());
        if (length < 0)
            return errno;
        target.resize(std::size_t(length));
        return ::symlink(target.c_str(), to.c_str()) == 0 ? 0 : errno;
    }
    if (!S_ISDIR(info.st_mode))
        return ENOTSUP;
    if (::mkdir(to.c_str(), 0700) != 0)
        return errno;
    std::error_code error;
    for (std::filesystem::directory_iterator entries(from, error); !error && entries != std::filesystem::directory_iterator();
         entries.increment(error)) {
        if (int failed = copyTree(entries->path(), to / entries->path().filename()))
            return failed;
    }
    if (error)
        return error.value();
    ::chmod(to.c_str(), info.st_mode & 07777);
    const struct timespec times[2] = { info.st_atim, info.st_mtim };
    ::utimensat(AT_FDCWD, to.c_str(), times, 0);
    return 0;
}

int syncOne(const std::filesystem::path& path, int flags)
{
    Descriptor descriptor(::open(path.c_str(), flags | O_CLOEXEC));
    if (descriptor.fd < 0)
        return errno;
    return ::fsync(descriptor.fd) == 0 ? 0 : errno;
}

int syncTree(const std::filesystem::path& path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return errno;
    if (S_ISREG(info.st_mode))
        return syncOne(path, O_RDONLY);
    if (!S_ISDIR(info.st_mode))
        return 0;
    std::error_code error;
    for (std::filesystem::directory_iterator entries(path, error); !error && entries != std::filesystem::directory_iterator();
         entries.increment(error)) {
        if (int failed = syncTree(entries->path()))
            return failed;
    }
    if (error)
        return error.value();
    return syncOne(path, O_RDONLY | O_DIRECTORY);
}

}

MoveSteps& MoveSteps::system()
{
    static MoveSteps steps;
    return steps;
}

int MoveSteps::renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    int failure = errno;
    if (failure != EINVAL && failure != ENOSYS)
        return failure;
    // A file system without the no-replace flag: a hard link never replaces either.
    struct stat info {};
    if (::lstat(from.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return failure;
    if (::link(from.c_str(), to.c_str()) != 0)
        return errno;
    if (::unlink(from.c_str()) != 0) {
        int unlinkFailure = errno;
        ::unlink(to.c_str());
        return unlinkFailure;
    }
    return 0;
}

int MoveSteps::copy(const std::filesystem::path& from, const std::filesystem::path& to)
{
    return copyTree(from, to);
}

int MoveSteps::sync(const std::filesystem::path& path)
{
    if (int failed = syncTree(path))
        return failed;
    return syncOne(path.parent_path().empty() ? "." : path.parent_path(), O_RDONLY | O_DIRECTORY);
}

int MoveSteps::remove(const std::filesystem::path& path)
{
    std::error_code error;
    std::filesystem::remove_all(path, error);
    return error ? error.value() : 0;
}

}
