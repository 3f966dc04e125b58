#include "platform/desktop/SafeMove.h"

#include "platform/base/Log.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace dioravel::SafeMove {

namespace {

// Every number up to here is tried before a move gives up.
constexpr int maxAttempts = 100000;
constexpr int maxTemporaryNames = 100;

std::string describe(int failure)
{
    return std::strerror(failure);
}

Error fail(const std::filesystem::path& item, const std::filesystem::path& folder, const std::string& reason)
{
    Log::topic("desktop", "couldn't move " + item.string() + " into " + folder.string() + ": " + reason
        + "; it stays where it was");
    return Error { reason };
}

// Renames `from` into `folder` under the first free name of the series; EEXIST never ends it.
int renameNumbered(const std::filesystem::path& from, const std::filesystem::path& folder, const std::string& name,
    MoveSteps& steps, std::filesystem::path& placed)
{
    for (int n = 1; n <= maxAttempts; ++n) {
        placed = folder / (n == 1 ? name : numberedName(name, n));
        int failure = steps.renameNoReplace(from, placed);
        if (failure != EEXIST)
            return failure;
    }
    return EEXIST;
}

bool present(const std::filesystem::path& path)
{
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

// Whether everything inside `copy` is still inside `source`: a removal that failed before
// touching anything.
bool holdsAll(const std::filesystem::path& source, const std::filesystem::path& copy)
{
    std::error_code error;
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(copy, error)))
        return true;
    for (std::filesystem::recursive_directory_iterator entries(copy, error);
         !error && entries != std::filesystem::recursive_directory_iterator(); entries.increment(error)) {
        if (!present(source / entries->path().lexically_relative(copy)))
            return false;
    }
    return !error;
}

Result<std::filesystem::path> moveAcross(const std::filesystem::path& item, const std::filesystem::path& folder,
    const std::string& name, MoveSteps& steps)
{
    std::filesystem::path temporary;
    int copied = EEXIST;
    for (int n = 0; n < maxTemporaryNames && copied == EEXIST; ++n) {
        temporary = folder / (".dioravel-move-" + std::to_string(::getpid()) + "-" + std::to_string(n));
        copied = steps.copy(item, temporary);
    }
    if (copied != 0) {
        if (copied != EEXIST)
            steps.remove(temporary);
        return fail(item, folder, "copying failed: " + describe(copied));
    }
    if (int failure = steps.sync(temporary)) {
        steps.remove(temporary);
        return fail(item, folder, "writing the copy to disk failed: " + describe(failure));
    }
    std::filesystem::path placed;
    if (int failure = renameNumbered(temporary, folder, name, steps, placed)) {
        steps.remove(temporary);
        return fail(item, folder, describe(failure));
    }
    if (int failure = steps.remove(item)) {
        // A file's removal is all or nothing: take the copy back and all is as it was. A folder
        // may have lost part of its content, which its copy then still holds whole.
        if (present(item) && holdsAll(item, placed) && steps.remove(placed) == 0)
            return fail(item, folder, "removing the original failed: " + describe(failure));
        Log::topic("desktop", "couldn't remove " + item.string() + " after copying it to " + placed.string() + ": "
            + describe(failure) + "; the copy is whole");
        return Error { "removing the original failed: " + describe(failure) };
    }
    Log::topic("desktop", "moved " + item.string() + " to " + placed.string());
    return placed;
}

}

std::string numberedName(const std::string& name, int n)
{
    std::filesystem::path path(name);
    std::string extension = path.extension().string();
    if (extension.size() > 1)
        return path.stem().string() + " " + std::to_string(n) + extension;
    return name + " " + std::to_string(n);
}

Result<std::filesystem::path> move(const std::filesystem::path& item, const std::filesystem::path& folder, MoveSteps& steps)
{
    std::string name = item.filename().string();
    if (name.empty() || name == "." || name == "..")
        return fail(item, folder, "it has no name of its own");
    std::filesystem::path placed;
    int failure = renameNumbered(item, folder, name, steps, placed);
    if (failure == EXDEV)
        return moveAcross(item, folder, name, steps);
    if (failure != 0)
        return fail(item, folder, describe(failure));
    Log::topic("desktop", "moved " + item.string() + " to " + placed.string());
    return placed;
}

}
