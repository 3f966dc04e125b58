#pragma once

#include "platform/base/Result.h"

#include <filesystem>

// The folder where the running copies of one user keep their note sockets: "dioravel-notes" in
// $XDG_RUNTIME_DIR, else "/tmp/dioravel-notes-<uid>". Only its owner may enter it.
namespace dioravel::NoteFolder {

std::filesystem::path standard();

// The folder made (mode 0700) when missing, or refused with what is wrong: not a folder (a
// symbolic link included), owned by another user, or open to others.
Result<void> make(const std::filesystem::path& folder);
// The same checks without making anything; a missing folder is refused.
Result<void> check(const std::filesystem::path& folder);

}
