#pragma once

#include <filesystem>
#include <string_view>
#include <sys/types.h>
#include <vector>

// The other running copies of the main program.
namespace dioravel::OtherWallpapers {

// The processes of this user named like `program` (this program's argument 0), without this
// process, its parent and its children, in process-id order. Other users' copies are theirs to end.
std::vector<pid_t> find(const std::filesystem::path& program);

// The same over a process table laid out like /proc (<pid>/comm, <pid>/stat and <pid>/status),
// for processes whose real user id is user. Process names are compared as the kernel keeps them:
// cut to 15 bytes.
std::vector<pid_t> find(const std::filesystem::path& processTable, std::string_view name, pid_t self, pid_t parent, uid_t user);

}
