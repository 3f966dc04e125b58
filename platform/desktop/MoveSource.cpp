/*
 * Holds an item open during a move and tells later whether its path or its content has changed.
 * open() looks at the path, opens it and checks that both steps met the same item. Afterwards
 * now() asks the path again, while contentKept() asks the descriptor, which still answers once the
 * name is gone.
 */
#include "platform/desktop/MoveSource.h"

#include <cerrno>
#include <fcntl.h>

namespace dioravel {

namespace {

// How each kind of item is opened. A file's open never blocks, should a FIFO have taken its
// place since it was looked at.
int openFlags(mode_t mode)
{
    if (S_ISREG(mode))
        return O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    if (S_ISDIR(mode))
        return O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    // O_PATH opens the link itself; with O_NOFOLLOW alone the open would fail with ELOOP.
    if (S_ISLNK(mode))
        return O_PATH | O_NOFOLLOW | O_CLOEXEC;
    return -1;
}

}

MoveSource::MoveSource(std::filesystem::path path, FileDescriptor descriptor, const struct stat& info)
    : m_path(std::move(path))
    , m_descriptor(std::move(descriptor))
    , m_info(info)
{
}

Result<MoveSource, int> MoveSource::open(const std::filesystem::path& path)
{
    struct stat named { };
    if (::lstat(path.c_str(), &named) != 0)
        return errno;
    const int flags = openFlags(named.st_mode);
    if (flags < 0)
        return ENOTSUP;
    FileDescriptor descriptor(::open(path.c_str(), flags));
    // A link, or something other than a folder, can have taken the item's place since lstat().
    if (!descriptor.valid())
        return errno == ELOOP || errno == ENOTDIR ? ESTALE : errno;
    struct stat opened { };
    if (::fstat(descriptor.get(), &opened) != 0)
        return errno;
    const FileIdentity looked = FileIdentity::of(named);
    const FileIdentity held = FileIdentity::of(opened);
    if (!held.sameItem(looked) || held.type != looked.type)
        return ESTALE;
    return MoveSource(path, std::move(descriptor), opened);
}

MoveSource::State MoveSource::now() const
{
    struct stat named { };
    // Only these two errors show that the name is gone; after another one, such as EACCES, the
    // item may still be there.
    if (::lstat(m_path.c_str(), &named) != 0)
        return errno == ENOENT || errno == ENOTDIR ? State::gone : State::changed;
    const FileIdentity current = FileIdentity::of(named);
    if (!current.sameItem(identity()))
        return State::replaced;
    return current == identity() ? State::unchanged : State::changed;
}

bool MoveSource::contentKept() const
{
    struct stat current { };
    if (::fstat(m_descriptor.get(), &current) != 0)
        return false;
    const FileIdentity kept = FileIdentity::of(current);
    return kept.size == m_info.st_size && kept.modified == identity().modified;
}

}
