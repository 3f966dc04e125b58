#pragma once

#include <filesystem>

namespace dioravel::LinkTarget {

// What a symbolic link that named `target` from `oldFolder` must hold in `newFolder` to name the
// same thing. An absolute target stays as it is. A relative one stays relative: the way from the
// new folder back to the old one, then the target as it was, each ".." it starts with taking back a
// step into the old folder, so that it resolves exactly as before, also once the old folder is
// gone, and keeps working when both folders move together (a home folder restored elsewhere).
// The folders are taken with any links in their own paths resolved.
std::filesystem::path moved(const std::filesystem::path& target, const std::filesystem::path& oldFolder,
    const std::filesystem::path& newFolder);

}
