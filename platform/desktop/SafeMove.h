#pragma once

#include "platform/base/Result.h"
#include "platform/desktop/MoveSteps.h"

#include <filesystem>
#include <string>

namespace dioravel::SafeMove {

// The name tried at the n-th attempt (n >= 2): "BASE n.EXT", or "NAME n" without an extension.
std::string numberedName(const std::string& name, int n);

// Moves the file or folder into `folder` under its own name, or the first numbered name that is
// free at the moment of the move, and gives where it went. Nothing is ever replaced: a name
// taken between two attempts only moves the counter on. Across file systems the item is copied
// under a hidden name in the folder, put on disk, renamed without replacing, and only then is
// the source removed. A move that fails leaves the source where it was (a folder whose removal
// stopped half-way keeps its whole copy in `folder`); both paths are logged either way.
Result<std::filesystem::path> move(const std::filesystem::path& item, const std::filesystem::path& folder,
    MoveSteps& steps = MoveSteps::system());

}
