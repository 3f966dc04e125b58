#pragma once

#include <string>

namespace dioravel::ExecutablePath {

// This process's executable file, links resolved (/proc/self/exe); `argumentZero` when the
// system cannot tell.
std::string own(const std::string& argumentZero);

// The text before the last "/" ("" for a bare name or a file at the root).
std::string folderOf(const std::string& path);

}
