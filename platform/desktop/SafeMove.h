#pragma once

#include "platform/base/Result.h"
#include "platform/desktop/MoveSteps.h"

#include <filesystem>
#include <string>

namespace dioravel::SafeMove {

// The name tried at the n-th attempt (n >= 2): "BASE n.EXT", or "NAME n" without an extension.
std::string numberedName(const std::string& name, int n);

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
