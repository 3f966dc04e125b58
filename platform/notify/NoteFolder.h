#pragma once

#include "platform/base/Result.h"

#include <filesystem>

// The folder where the running copies of one user keep their note sockets: "dioravel-notes" in
// $XDG_RUNTIME_DIR, else "dioravel/notes" in the user's cache folder, never a shared folder where
// another user could make it first. It is the user's own, mode 0700, or it is not used.
namespace dioravel::NoteFolder {

std::filesystem::path standard();

// The folder made (mode 0700, with its parents) when missing, or refused with what is wrong: not
// a folder (a symbolic link included), owned by another user, or of a mode other than 0700.
Result<void> make(const std::filesystem::path& folder);
// The same checks without making anything; a missing folder is refused.
Result<void> check(const std::filesystem::path& folder);

}
