#include "platform/desktop/SafeMove.h"

#include "platform/base/Log.h"
#include "platform/desktop/MoveSource.h"
#include "platform/desktop/MoveTemporaries.h"
#include "platform/desktop/QuotedPath.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace dioravel::SafeMove {

namespace {

// Every number up to here is tried before a move gives up.
constexpr int maxAttempts = 100000;
constexpr int maxTemporaryNames = 100;
constexpr std::string_view changedWhileMoving = "changed while moving, left in place";
constexpr std::string_view goneWhileMoving = "it was gone before the move could finish";

std::string describe(int failure)
{
    return std::strerror(failure);
}

using Outcome = Result<Placed, Failure>;

Failure fail(Stage stage, int error, const std::filesystem::path& item, const std::filesystem::path& folder,
    const std::string& reason, const std::string& outcome = "it stays where it was")
{
    return Failure { stage, error, reason,
        "couldn't move " + quotedPath(item) + " into " + quotedPath(folder) + ": " + reason + "; " + outcome, {} };
}

// Renames `from` into `folder` under its own name, or the first free name of the series when
// numbered; EEXIST ends only a move under its own name.
int rename(const std::filesystem::path& from, const std::filesystem::path& folder, const std::string& name,
    Naming naming, MoveSteps& steps, std::filesystem::path& placed)
{
    const int attempts = naming == Naming::numbered ? maxAttempts : 1;
    for (int n = 1; n <= attempts; ++n) {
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

// A relative symbolic link that a rename would leave naming the wrong thing.
bool relativeLink(const std::filesystem::path& item)
{
    std::error_code error;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(item, error)))
        return false;
    std::filesystem::path target = std::filesystem::read_symlink(item, error);
    return !error && target.is_relative();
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

// The source changed, was replaced or went away while it was copied: it is left as it is now.
// A copy of a version that has since been replaced, intact, is that version's last copy and is
// kept under a free name; any other copy is dropped. `copy` is either the hidden temporary or,
// when `placed`, the copy under its final name.
Failure leaveInPlace(const MoveSource& source, const std::filesystem::path& folder, const std::string& name,
    const std::filesystem::path& copy, bool placed, MoveSteps& steps)
{
    const MoveSource::State state = source.now();
    const std::string reason(state == MoveSource::State::gone ? goneWhileMoving : changedWhileMoving);
    if (state == MoveSource::State::replaced && source.contentKept()) {
        std::filesystem::path kept = copy;
        if (!placed && rename(copy, folder, name, Naming::numbered, steps, kept) != 0)
            kept = copy;
        return fail(Stage::changed, 0, source.path(), folder, reason,
            "the version copied before it was replaced is kept as " + quotedPath(kept));
    }
    if (int failure = steps.remove(copy))
        return fail(Stage::changed, 0, source.path(), folder, reason,
            "its copy " + quotedPath(copy) + " could not be removed: " + describe(failure));
    return fail(Stage::changed, 0, source.path(), folder, reason, "its copy is removed");
}

int copyUnderTemporaryName(const MoveSource& source, const std::filesystem::path& folder,
    const std::optional<std::filesystem::path>& linkTarget, MoveSteps& steps, std::filesystem::path& temporary)
{
    int copied = EEXIST;
    for (int n = 0; n < maxTemporaryNames && copied == EEXIST; ++n) {
        temporary = folder / MoveTemporaries::name(n);
        copied = linkTarget ? steps.makeLink(temporary, *linkTarget) : steps.copy(source, temporary);
    }
    return copied;
}

Outcome moveByCopy(const std::filesystem::path& item, const std::filesystem::path& folder, const std::string& name,
    Naming naming, MoveSteps& steps, const std::optional<std::filesystem::path>& linkTarget)
{
    auto opened = MoveSource::open(item);
    if (!opened) {
        if (opened.error() == ESTALE)
            return fail(Stage::changed, 0, item, folder, std::string(changedWhileMoving));
        return fail(Stage::opening, opened.error(), item, folder, "copying failed: " + describe(opened.error()));
    }
    const MoveSource& source = *opened;
    std::filesystem::path temporary;
    if (int copied = copyUnderTemporaryName(source, folder, linkTarget, steps, temporary)) {
        if (copied != EEXIST)
            steps.remove(temporary);
        return fail(Stage::copying, copied, item, folder, "copying failed: " + describe(copied));
    }
    if (int failure = steps.sync(temporary)) {
        steps.remove(temporary);
        return fail(Stage::syncing, failure, item, folder, "writing the copy to disk failed: " + describe(failure));
    }
    if (source.now() != MoveSource::State::unchanged)
        return leaveInPlace(source, folder, name, temporary, false, steps);
    std::filesystem::path placed;
    if (int failure = rename(temporary, folder, name, naming, steps, placed)) {
        steps.remove(temporary);
        return fail(Stage::placing, failure, item, folder, describe(failure));
    }
    const int removed = steps.removeSource(source);
    if (removed == ESTALE || removed == ENOENT)
        return leaveInPlace(source, folder, name, placed, true, steps);
    if (removed != 0) {
        // A file's removal is all or nothing: take the copy back and all is as it was. A folder
        // may have lost part of its content, which its copy then still holds whole.
        if (present(item) && holdsAll(item, placed) && steps.remove(placed) == 0)
            return fail(Stage::removingSource, removed, item, folder, "removing the original failed: " + describe(removed));
        return Failure { Stage::removingSource, removed, "removing the original failed: " + describe(removed),
            "couldn't remove " + quotedPath(item) + " after copying it to " + quotedPath(placed) + ": "
                + describe(removed) + "; the copy is whole",
            placed };
    }
    const bool linked = !S_ISDIR(source.info().st_mode) && source.info().st_nlink > 1;
    return Placed { placed, linked ? int(source.info().st_nlink - 1) : 0 };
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

Result<Placed, Failure> place(const std::filesystem::path& item, const std::filesystem::path& folder, Naming naming,
    MoveSteps& steps, const std::optional<std::filesystem::path>& linkTarget)
{
    std::string name = item.filename().string();
    if (name.empty() || name == "." || name == "..")
        return fail(Stage::naming, EINVAL, item, folder, "it has no name of its own");
    if (relativeLink(item))
        return moveByCopy(item, folder, name, naming, steps, linkTarget);
    std::filesystem::path placed;
    int failure = rename(item, folder, name, naming, steps, placed);
    if (failure == EXDEV)
        return moveByCopy(item, folder, name, naming, steps, linkTarget);
    if (failure != 0)
        return fail(Stage::placing, failure, item, folder, describe(failure));
    return Placed { placed };
}

Result<std::filesystem::path> move(const std::filesystem::path& item, const std::filesystem::path& folder, MoveSteps& steps)
{
    auto placed = place(item, folder, Naming::numbered, steps);
    if (!placed) {
        Log::topic("desktop", placed.error().line);
        return Error { placed.error().reason };
    }
    Log::topic("desktop", "moved " + quotedPath(item) + " to " + quotedPath(placed->path));
    if (placed->otherNames > 0)
        Log::topic("desktop", quotedPath(item) + " had " + std::to_string(placed->otherNames) + " other name(s), which still point at the old file, not at " + quotedPath(placed->path));
    return placed->path;
}

}
