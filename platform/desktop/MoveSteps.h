#pragma once

#include <filesystem>

namespace dioravel {

// The file-system calls a move is made of, each answering 0 or an errno value. Tests replace one
// to make it fail, or to slip a file in between two of them.
class MoveSteps {
public:
    virtual ~MoveSteps() = default;

    // The real calls.
    static MoveSteps& system();

    // A rename that never replaces: EEXIST when something is at `to`, EXDEV across file systems.
    virtual int renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);
    // A copy of `from` (a file, a symbolic link, or a folder with all it holds) made at `to`, which
    // must not exist yet (EEXIST). A failed copy may leave a part behind.
    virtual int copy(const std::filesystem::path& from, const std::filesystem::path& to);
    // Puts what is at `path` on the disk, and the folder that holds it.
    virtual int sync(const std::filesystem::path& path);
    // Removes `path` and, for a folder, all it holds.
    virtual int remove(const std::filesystem::path& path);
};

}
