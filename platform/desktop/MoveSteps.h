#pragma once

#include <filesystem>

namespace dioravel {

class MoveSource;

// The file-system calls a move is made of, each answering 0 or an errno value. Tests replace one
// to make it fail, or to slip a change in between two of them.
class MoveSteps {
public:
    virtual ~MoveSteps() = default;

    // The real calls.
    static MoveSteps& system();

    // A rename that never replaces: EEXIST when something is at `to`, EXDEV across file systems.
    virtual int renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);
    // A copy of the item open in `from`, read through its descriptor, made at `to`, which must not
    // exist yet (EEXIST): a file with its holes, a folder with all it holds, a symbolic link made
    // to name what it named (its target moved as LinkTarget says; links inside a folder are copied
    // as they are). A failed copy may leave a part behind.
    virtual int copy(const MoveSource& from, const std::filesystem::path& to);
    // Makes a symbolic link at `at`, which must not exist yet (EEXIST), holding `target`.
    virtual int makeLink(const std::filesystem::path& at, const std::filesystem::path& target);
    // Puts what is at `path` on the disk, and the folder that holds it.
    virtual int sync(const std::filesystem::path& path);
    // Removes a copy the move made at `path`, with all it holds.
    virtual int remove(const std::filesystem::path& path);
    // Removes the item the move copied if its path still names it, unchanged: a folder loses what
    // it holds and then itself, anything else is unlinked; no link is followed. ESTALE when the
    // path names something else or the item changed, ENOENT when nothing is there, both before
    // anything is removed; EBUSY when an emptied folder is no longer at its path.
    virtual int removeSource(const MoveSource& source);
};

}
