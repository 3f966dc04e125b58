/*
 * Carries out the file-system steps of a move: renaming, copying, linking, syncing and removing,
 * each giving 0 or an errno value. A copy reads the source through descriptors and creates the
 * target by path, with copyFolder() and copyEntry() calling each other down the tree. A failed
 * copy leaves what it has made so far, which remove() can clear. sync() belongs between copy() and
 * removeSource(), so that the copy is on disk before the source goes.
 */
#include "platform/desktop/MoveSteps.h"

#include "platform/desktop/FileDescriptor.h"
#include "platform/desktop/LinkTarget.h"
#include "platform/desktop/MoveSource.h"
#include "platform/desktop/TreeRemoval.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace dioravel {

namespace {

constexpr std::size_t copyChunk = 1 << 20;

// Copies `length` bytes at `offset` from one descriptor to the same place in the other: in the
// kernel where it can, else through a buffer. Stops early, with 0, where the source ends.
int copyRange(int from, int to, off_t offset, off_t length)
{
    // The kernel call advances both offsets itself, so the buffer loop goes on exactly where it
    // stopped.
    off_t in = offset;
    off_t out = offset;
    const off_t end = offset + length;
    while (in < end) {
        const auto wanted = std::size_t(std::min<off_t>(end - in, off_t(copyChunk)));
        ssize_t moved = ::copy_file_range(from, &in, to, &out, wanted, 0);
        if (moved == 0)
            return 0;
        if (moved > 0)
            continue;
        if (errno == EINTR)
            continue;
        // These errors mean the kernel cannot copy between this pair of files, as with EXDEV
        // across file systems. Others, such as ENOSPC, would meet the buffer loop too and end the
        // copy.
        if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP && errno != EBADF)
            return errno;
        break;
    }
    std::vector<char> buffer(std::min<std::size_t>(copyChunk, std::size_t(std::max<off_t>(end - in, 0))));
    while (in < end) {
        ssize_t got = ::pread(from, buffer.data(), std::size_t(std::min<off_t>(end - in, off_t(buffer.size()))), in);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return errno;
        if (got == 0)
            return 0;
        // A write may take less than it was given: after 600 of 1000 bytes, the next one starts at
        // 600 with 400 left.
        for (ssize_t written = 0; written < got;) {
            ssize_t put = ::pwrite(to, buffer.data() + written, std::size_t(got - written), out + written);
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0)
                return errno;
            written += put;
        }
        in += got;
        out += got;
    }
    return 0;
}

// Copies only the file's data and leaves its holes unwritten, so that a sparse file stays sparse.
int copyFile(int from, const struct stat& info, const std::filesystem::path& to)
{
    // O_EXCL makes an existing name fail with EEXIST, so nothing already there is overwritten.
    FileDescriptor target(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, info.st_mode & 07777));
    if (!target.valid())
        return errno;
    // Each round copies one stretch of data. With data in the first 4096 bytes and then a hole up
    // to 1 MiB, the second round looks from 4096 and lands at 1 MiB.
    for (off_t at = 0;;) {
        const off_t data = ::lseek(from, at, SEEK_DATA);
        // No data lies at or after this offset: the file is empty, or only a hole is left.
        if (data < 0 && errno == ENXIO)
            break;
        if (data < 0 && errno == EINVAL && at == 0) {
            // A file system that cannot tell where its holes are: all of the file is data.
            if (int failure = copyRange(from, target.get(), 0, info.st_size))
                return failure;
            break;
        }
        if (data < 0)
            return errno;
        const off_t hole = ::lseek(from, data, SEEK_HOLE);
        if (hole < 0)
            return errno;
        if (int failure = copyRange(from, target.get(), data, hole - data))
            return failure;
        at = hole;
    }
    struct stat copied { };
    if (::fstat(from, &copied) != 0)
        return errno;
    // A hole at the end is never written, so the length has to be set here. It is read anew
    // because the source may have changed size since it was opened.
    if (::ftruncate(target.get(), copied.st_size) != 0)
        return errno;
    // Set after the last write, which would otherwise renew the modification time.
    const struct timespec times[2] = { info.st_atim, info.st_mtim };
    ::futimens(target.get(), times);
    // Some file systems report a failed write only on closing, so that result counts as the copy's
    // own.
    return target.close();
}

int copyLink(const std::filesystem::path& to, const std::filesystem::path& target)
{
    return ::symlink(target.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// The target of the link open at `at` (an O_PATH descriptor with an empty name) or of the
// entry `name` of the folder open at `at`.
int readLink(int at, const char* name, std::string& target)
{
    std::string text(4096, '\0');
    for (;;) {
        ssize_t length = ::readlinkat(at, name, text.data(), text.size());
        if (length < 0)
            return errno;
        // A target too long for the buffer is cut without an error. A length that fills all 4096
        // bytes may be such a cut, so the read is repeated with 8192.
        if (std::size_t(length) < text.size()) {
            text.resize(std::size_t(length));
            target = std::move(text);
            return 0;
        }
        text.resize(text.size() * 2);
    }
}

int copyFolder(int from, const struct stat& info, const std::filesystem::path& to);

// Copies the entry `name` of the folder open at `folder` to `to`, never following a link.
int copyEntry(int folder, const std::string& name, const std::filesystem::path& to)
{
    struct stat info { };
    if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    if (S_ISLNK(info.st_mode)) {
        std::string target;
        if (int failure = readLink(folder, name.c_str(), target))
            return failure;
        // A link inside a copied folder keeps its text as it is; copy() adapts only a link that is
        // itself the item moved.
        return copyLink(to, target);
    }
    // One FIFO, socket or device anywhere in the tree ends the whole copy.
    if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode))
        return ENOTSUP;
    const int flags = S_ISDIR(info.st_mode) ? O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC
                                            : O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    FileDescriptor entry(::openat(folder, name.c_str(), flags));
    if (!entry.valid())
        return errno;
    return S_ISDIR(info.st_mode) ? copyFolder(entry.get(), info, to) : copyFile(entry.get(), info, to);
}

int copyFolder(int from, const struct stat& info, const std::filesystem::path& to)
{
    // The folder's own mode comes last: one such as 0555 would keep an ordinary user from adding
    // entries. Until then only the owner can look inside.
    if (::mkdir(to.c_str(), 0700) != 0)
        return errno;
    // closedir() closes the descriptor it reads from, and `from` is still needed to open the
    // entries, so the listing gets one of its own.
    FileDescriptor listing(::openat(from, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    DIR* dir = listing.valid() ? ::fdopendir(listing.get()) : nullptr;
    if (!dir)
        return errno;
    // The stream owns the descriptor now; without the release it would be closed twice.
    listing.release();
    std::vector<std::string> names;
    // readdir() returns null both at the end and on an error, and only errno tells them apart. It
    // is saved before closedir() can change it.
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    const int listed = errno;
    ::closedir(dir);
    if (listed)
        return listed;
    for (const std::string& name : names) {
        if (int failure = copyEntry(from, name, to / name))
            return failure;
    }
    ::chmod(to.c_str(), info.st_mode & 07777);
    // Adding entries changes the folder's modification time, so it is set once they are all in
    // place.
    const struct timespec times[2] = { info.st_atim, info.st_mtim };
    ::utimensat(AT_FDCWD, to.c_str(), times, 0);
    return 0;
}

int syncOne(const std::filesystem::path& path, int flags)
{
    FileDescriptor descriptor(::open(path.c_str(), flags | O_CLOEXEC));
    if (!descriptor.valid())
        return errno;
    return ::fsync(descriptor.get()) == 0 ? 0 : errno;
}

// Works from the bottom up: the contents of a folder are synced before the folder that lists them.
int syncTree(const std::filesystem::path& path)
{
    struct stat info { };
    if (::lstat(path.c_str(), &info) != 0)
        return errno;
    if (S_ISREG(info.st_mode))
        return syncOne(path, O_RDONLY);
    // A symbolic link cannot be opened for syncing itself; syncing its folder covers it.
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

std::filesystem::path folderOf(const std::filesystem::path& path)
{
    // A bare name such as "notes.txt" has no parent path, and an empty path cannot be opened.
    return path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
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
    // Other errors, such as EEXIST for a name already taken, are the final answer.
    if (failure != EINVAL && failure != ENOSYS)
        return failure;
    // A file system without the no-replace flag: a hard link never replaces either.
    struct stat info { };
    // Folders cannot be hard-linked, so anything but a regular file reports the rename's own
    // error.
    if (::lstat(from.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return failure;
    if (::link(from.c_str(), to.c_str()) != 0)
        return errno;
    // For a moment the file has both names. If the old one cannot be removed, the new one is taken
    // back, so that a failed rename leaves the file where it was.
    if (::unlink(from.c_str()) != 0) {
        int unlinkFailure = errno;
        ::unlink(to.c_str());
        return unlinkFailure;
    }
    return 0;
}

int MoveSteps::copy(const MoveSource& from, const std::filesystem::path& to)
{
    const struct stat& info = from.info();
    if (S_ISREG(info.st_mode))
        return copyFile(from.descriptor(), info, to);
    if (S_ISDIR(info.st_mode))
        return copyFolder(from.descriptor(), info, to);
    if (!S_ISLNK(info.st_mode))
        return ENOTSUP;
    std::string target;
    if (int failure = readLink(from.descriptor(), "", target))
        return failure;
    // A relative target counts from the link's own folder. A link to "b.txt" moved from Desktop
    // into Desktop/Sub must hold "../b.txt".
    return makeLink(to, LinkTarget::moved(target, folderOf(from.path()), folderOf(to)));
}

int MoveSteps::makeLink(const std::filesystem::path& at, const std::filesystem::path& target)
{
    return copyLink(at, target);
}

int MoveSteps::sync(const std::filesystem::path& path)
{
    if (int failed = syncTree(path))
        return failed;
    // Syncing an item does not cover its name, which is an entry of the parent folder.
    return syncOne(folderOf(path), O_RDONLY | O_DIRECTORY);
}

int MoveSteps::remove(const std::filesystem::path& path)
{
    std::error_code error;
    // A link is removed without touching what it points to, and a path that does not exist counts
    // as success.
    std::filesystem::remove_all(path, error);
    return error ? error.value() : 0;
}

int MoveSteps::removeSource(const MoveSource& source)
{
    // Holding the parent open keeps the checks and the removal in one folder, even if that folder
    // is renamed meanwhile.
    FileDescriptor folder(::open(folderOf(source.path()).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid())
        return errno;
    const std::string name = source.path().filename().string();
    struct stat named { };
    if (::fstatat(folder.get(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    // The full identity is compared, so an item changed since it was opened is refused before
    // anything is removed.
    if (FileIdentity::of(named) != source.identity())
        return ESTALE;
    if (!S_ISDIR(named.st_mode))
        return ::unlinkat(folder.get(), name.c_str(), 0) == 0 ? 0 : errno;
    // Emptying goes through the descriptor held since before the copy, so it reaches the folder
    // that was copied, whatever the path names now.
    if (int failure = TreeRemoval::empty(source.descriptor()))
        return failure;
    // Emptying it changed its times, so only the item itself is checked again; its content is
    // gone by now, so a path that no longer names it is no longer a change the copy may yield to.
    if (::fstatat(folder.get(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0
        || !FileIdentity::of(named).sameItem(source.identity()))
        return EBUSY;
    // Removing a folder fails while it holds anything, so an entry added after the emptying is not
    // lost.
    return ::unlinkat(folder.get(), name.c_str(), AT_REMOVEDIR) == 0 ? 0 : errno;
}

}
