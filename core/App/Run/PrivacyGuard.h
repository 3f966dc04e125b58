#pragma once

#include "core/App/Settings/Arguments.h"
#include "platform/process/Responsibility.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Makes sure the process that asks for consent (microphone, speech, desktop automation) is held
// responsible for itself: when the system holds another process responsible, the program starts
// the launcher beside it (or itself) disclaimed, and waits for it. A system without the two
// responsibility functions, Linux among them, never re-spawns.
namespace dioravel::PrivacyGuard {

struct Respawn {
    std::string program;
    std::vector<std::string> arguments; // the child's argv, its first entry included
    const char* marker; // the environment variable set to "1" for the child
};

// What the consent step starts for a program at `ownExecutable`, or absent when nothing needs doing.
std::optional<Respawn> plan(const Responsibility& responsibility, pid_t self, const std::string& ownExecutable,
    const Arguments& arguments);

// The consent step. Absent when the program goes on (nothing to do, or the child could not be
// started); otherwise the child ran and its exit status is the one to end with.
std::optional<int> becomeResponsible(const Responsibility& responsibility, const std::string& ownExecutable,
    const Arguments& arguments);

// Whether the process held responsible for this one declares every usage text in `keys`, so that a
// consent request may be made. Only this program's own texts are known.
bool canRequest(const std::vector<std::string_view>& keys, const Responsibility& responsibility, pid_t self,
    bool isShippedApp);

}
