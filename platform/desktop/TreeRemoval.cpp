/*
 * Deletes a tree depth first through two functions that call each other. remove unlinks an entry
 * or, for a folder, opens it and passes the descriptor to empty, which gives each name inside back
 * to remove. The first failure ends the walk and comes back as its errno value; entries deleted by
 * then stay deleted.
 */
#include "platform/desktop/TreeRemoval.h"

#include "platform/desktop/FileDescriptor.h"

#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace dioravel::TreeRemoval {

namespace {

// The names in the folder open at `folder`, read through a descriptor of its own so that the
// caller's position in the folder does not matter.
int entriesOf(int folder, std::vector<std::string>& names)
{
    FileDescriptor listing(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!listing.valid())
        return errno;
    DIR* dir = ::fdopendir(listing.get());
    if (!dir)
        return errno;
    // The stream now owns the descriptor and closedir closes it, so the wrapper must let go or it
    // would be closed twice.
    listing.release();
    // readdir returns null both at the end and on failure; only errno, cleared beforehand, tells
    // them apart.
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    const int failure = errno;
    ::closedir(dir);
    return failure;
}

}

int empty(int folder)
{
    std::vector<std::string> names;
    if (int failure = entriesOf(folder, names))
        return failure;
    for (const std::string& name : names) {
        if (int failure = remove(folder, name))
            return failure;
    }
    return 0;
}

int remove(int parent, const std::string& name)
{
    struct stat info { };
    if (::fstatat(parent, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    if (!S_ISDIR(info.st_mode))
        return ::unlinkat(parent, name.c_str(), 0) == 0 ? 0 : errno;
    FileDescriptor folder(::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.valid())
        return errno;
    if (int failure = empty(folder.get()))
        return failure;
    return ::unlinkat(parent, name.c_str(), AT_REMOVEDIR) == 0 ? 0 : errno;
}

}
