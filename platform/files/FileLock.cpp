/*
 * Takes an exclusive flock in the constructor, waiting if need be, and keeps the descriptor open
 * until destruction.
 */
#include "platform/files/FileLock.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace dioravel {

FileLock::FileLock(const std::filesystem::path& lockFile)
{
    std::error_code ignored;
    std::filesystem::create_directories(lockFile.parent_path(), ignored);
    // O_CLOEXEC keeps a program started by this process from inheriting the descriptor and with it
    // the lock.
    int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return;
    int locked;
    do
        locked = ::flock(fd, LOCK_EX);
    while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        ::close(fd);
        return;
    }
    m_fd = fd;
}

FileLock::~FileLock()
{
    if (m_fd >= 0)
        ::close(m_fd); // closing releases the lock
}

}
