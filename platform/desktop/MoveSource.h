#pragma once

#include "platform/base/Result.h"
#include "platform/desktop/FileDescriptor.h"
#include "platform/desktop/FileIdentity.h"

#include <filesystem>
#include <sys/stat.h>

namespace dioravel {

// The item a move copies, held open from before the copy until the source is removed: what is
// copied is the very item whose identity was taken, and any change to it, or to what its path
// names, shows when the two are compared again.
class MoveSource {
public:
    // What the path names now, against what was opened.
    enum class State { unchanged,
        changed,
        replaced,
        gone };

    // Opens a file, folder or symbolic link without following it. ESTALE when the path named
    // something else by the time it was open, ENOTSUP for other kinds of item.
    static Result<MoveSource, int> open(const std::filesystem::path& path);

    const std::filesystem::path& path() const { return m_path; }
    int descriptor() const { return m_descriptor.get(); }
    // As it was when opened.
    const struct stat& info() const { return m_info; }
    FileIdentity identity() const { return FileIdentity::of(m_info); }

    State now() const;
    // Whether the opened item, wherever it is named now, still holds what it held when opened
    // (its size and modification time; removing a name changes only its change time).
    bool contentKept() const;

private:
    MoveSource(std::filesystem::path path, FileDescriptor descriptor, const struct stat& info);

    std::filesystem::path m_path;
    FileDescriptor m_descriptor;
    struct stat m_info { };
};

}
