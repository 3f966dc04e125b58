#pragma once

#include <filesystem>
#include <string>

namespace dioravel::OpenAddress {

// Hands the address to the desktop's own opener (xdg-open), which shows it in the user's
// browser; the opener is not waited for. The key in the address is never in the opener's
// arguments, which every user can read: the opener gets a page, readable by this user alone,
// that leads the browser on to the address. Says so when there is no opener.
void withDesktop(const std::string& address);

// Where that page is kept: "dioravel" in $XDG_RUNTIME_DIR, else in the user's cache folder.
std::filesystem::path pageFolder();

}
