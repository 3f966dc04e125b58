/*
 * Keeps private files in a folder reached through an open descriptor. open makes or accepts the
 * folder, checks it and hands back an object that owns the descriptor; writeNew and rewrite name
 * files relative to it, while the stored path serves messages and callers. Failures come back as
 * texts in a Result.
 */
#include "core/App/Studio/OwnFolder.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace dioravel {

namespace {

std::string folderFailure(const std::filesystem::path& path, std::string_view why)
{
    return "cannot use " + path.string() + ": " + std::string(why);
}

// A name that passes cannot lead openat or unlinkat out of the held folder: "a.png" passes,
// "../a.png" does not.
bool isPlainName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

}

Result<OwnFolder> OwnFolder::open(const std::filesystem::path& path)
{
    std::error_code failed;
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path(), failed);
    if (failed)
        return Error { folderFailure(path.parent_path(), failed.message()) };
    // Something already there is no failure yet; the open and the checks below decide whether it
    // will do.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return Error { folderFailure(path, std::strerror(errno)) };
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return Error { folderFailure(path, errno == ELOOP || errno == ENOTDIR ? "it is a link or not a folder" : std::strerror(errno)) };
    // From here the object owns the descriptor, so the early returns below close it.
    OwnFolder folder(path, fd);
    struct stat status { };
    if (::fstat(fd, &status) != 0)
        return Error { folderFailure(path, std::strerror(errno)) };
    if (status.st_uid != ::geteuid())
        return Error { folderFailure(path, "it belongs to another user") };
    // The mask takes in the setuid, setgid and sticky bits too: 0755 and 01700 are both set back
    // to 0700.
    if ((status.st_mode & 07777) != 0700 && ::fchmod(fd, 0700) != 0)
        return Error { folderFailure(path, std::strerror(errno)) };
    return folder;
}

OwnFolder::OwnFolder(OwnFolder&& other) noexcept
    : m_path(std::move(other.m_path))
    , m_fd(std::exchange(other.m_fd, -1))
{
}

OwnFolder& OwnFolder::operator=(OwnFolder&& other) noexcept
{
    // The swap leaves the old descriptor with the other object, whose destructor closes it.
    std::swap(m_path, other.m_path);
    std::swap(m_fd, other.m_fd);
    return *this;
}

OwnFolder::~OwnFolder()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

Result<void> OwnFolder::writeNew(std::string_view name, std::string_view bytes) const
{
    std::filesystem::path file = m_path / name;
    if (!isPlainName(name))
        return Error { "cannot write " + file.string() + ": not a plain file name" };
    int fd = ::openat(m_fd, std::string(name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return Error { "cannot write " + file.string() + ": " + (errno == EEXIST ? "something has that name already" : std::strerror(errno)) };
    int error = 0;
    // One write may take only part of the bytes: 10 left and 4 written leaves 6 for the next turn.
    // An interrupted call is tried again.
    for (std::string_view left = bytes; !left.empty() && error == 0;) {
        ssize_t n = ::write(fd, left.data(), left.size());
        if (n > 0)
            left.remove_prefix(std::size_t(n));
        else if (n < 0 && errno != EINTR)
            error = errno;
    }
    // close can report a late write error; an earlier one is kept as the cause.
    if (::close(fd) != 0 && error == 0)
        error = errno;
    // After an error the unfinished file is removed, which frees the name for another try.
    if (error == 0)
        return {};
    ::unlinkat(m_fd, std::string(name).c_str(), 0);
    return Error { "cannot write " + file.string() + ": " + std::strerror(error) };
}

Result<void> OwnFolder::rewrite(std::string_view name, std::string_view bytes) const
{
    // A name that is not plain skips the removal and is refused by writeNew; a missing file is no
    // failure.
    if (isPlainName(name) && ::unlinkat(m_fd, std::string(name).c_str(), 0) != 0 && errno != ENOENT)
        return Error { "cannot replace " + (m_path / name).string() + ": " + std::strerror(errno) };
    return writeNew(name, bytes);
}

}
