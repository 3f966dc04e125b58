#pragma once

#include <string>

namespace dioravel::OpenAddress {

// Hands the address to the desktop's own opener (xdg-open), which shows it in the user's
// browser; the opener is not waited for. Says so when there is none.
void withDesktop(const std::string& address);

}
