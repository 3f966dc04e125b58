#pragma once

#include "platform/base/Result.h"
#include "platform/desktop/MoveSteps.h"

#include <filesystem>
#include <optional>
#include <string>

namespace dioravel::SafeMove {

// The name tried at the n-th attempt (n >= 2): "BASE n.EXT", or "NAME n" without an extension.
std::string numberedName(const std::string& name, int n);

// How a moved item is named in its new folder: its own name, else the first numbered name that
// is free; or its own name only, the move failing with EEXIST when that is taken.
enum class Naming { numbered,
    ownNameOnly };

// Where a move that did not happen stopped.
enum class Stage { naming,
    opening,
    copying,
    syncing,
    placing,
    changed,
    removingSource };

struct Failure {
    Stage stage = Stage::naming;
    // The errno value of the failed step; 0 when the item changed while it was moved.
    int error = 0;
    std::string reason;
    // The line move() logs: both paths, quoted, the reason, and what became of the item.
    std::string line;
    // Where the whole copy stays when the original could not be removed after it.
    std::optional<std::filesystem::path> copyKept;
};

struct Placed {
    std::filesystem::path path;
    // Other hard links of a moved file, which still name the old file after a copy.
    int otherNames = 0;
};

// The move described below, without its log lines: the caller words what happened. A relative
// symbolic link is made in `folder` holding `linkTarget` when given, else its target rewritten
// from the new folder (LinkTarget).
Result<Placed, Failure> place(const std::filesystem::path& item, const std::filesystem::path& folder, Naming naming,
    MoveSteps& steps, const std::optional<std::filesystem::path>& linkTarget = std::nullopt);

// Moves the file, folder or symbolic link into `folder` under its own name, or the first numbered
// name that is free at the moment of the move, and gives where it went. Nothing is ever replaced:
// a name taken between two attempts only moves the counter on. Across file systems (and for a
// relative link, whose target is rewritten from its new folder) the item is held open, copied
// from that descriptor under a hidden name in the folder (MoveTemporaries), put on disk, renamed
// without replacing, and only then is the source removed, if its path still names the very item
// copied, unchanged. An item that changed, was replaced or went away meanwhile is a failure
// ("changed while moving, left in place"): its copy is dropped, unless it is the last copy of a
// version since replaced, which is kept under a free name. A move that fails leaves the source
// where it was (a folder whose removal stopped half-way keeps its whole copy in `folder`); both
// paths are logged either way, quoted.
Result<std::filesystem::path> move(const std::filesystem::path& item, const std::filesystem::path& folder,
    MoveSteps& steps = MoveSteps::system());

}
