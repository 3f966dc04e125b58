/*
 * Appends the program's own folder name to the XDG base folders from Files.
 */
#include "platform/files/UserFolders.h"

#include "platform/files/Files.h"

namespace dioravel::UserFolders {

std::filesystem::path config() { return Files::configHome() / "dioravel"; }

std::filesystem::path data() { return Files::dataHome() / "dioravel"; }

}
