/*
 * Decides whether to run the program again as a process responsible for itself, and whether this
 * process may ask for privacy permissions. becomeResponsible() gets the command from plan(), runs
 * it and returns its exit status; it returns nothing when there is no plan or the respawn gives no
 * result. canRequest() stands apart from that path and checks whose usage texts would apply.
 */
#include "core/App/Run/PrivacyGuard.h"

#include "platform/base/Log.h"
#include "platform/base/RunConfig.h"
#include "platform/process/ExecutablePath.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace dioravel::PrivacyGuard {

namespace {

constexpr int waitFailed = 1;

struct UsageText {
    std::string_view key;
    std::string_view text;
};

constexpr UsageText ownUsageTexts[] = {
    { "NSMicrophoneUsageDescription", "Dioravel listens while Voice mood is on to read your mood from how you speak." },
    { "NSSpeechRecognitionUsageDescription", "Dioravel transcribes your speech on this Mac to read your mood." },
};

bool declaresAll(const std::vector<std::string_view>& keys)
{
    // A key with an empty text counts as undeclared, while an empty list of keys passes.
    return std::all_of(keys.begin(), keys.end(), [](std::string_view key) {
        return std::any_of(std::begin(ownUsageTexts), std::end(ownUsageTexts),
            [key](const UsageText& usage) { return usage.key == key && !usage.text.empty(); });
    });
}

bool isExecutableFile(const std::filesystem::path& path)
{
    std::error_code error;
    // The regular-file test is needed because a directory can also pass X_OK; with the error code
    // given, a missing path yields false instead of throwing.
    return std::filesystem::is_regular_file(path, error) && access(path.c_str(), X_OK) == 0;
}

}

std::optional<Respawn> plan(const Responsibility& responsibility, pid_t self, const std::string& ownExecutable,
    const Arguments& arguments)
{
    // A run already flagged as launched or responsible never plans another respawn.
    if (RunConfig::current().launched || RunConfig::current().responsible)
        return std::nullopt;
    if (!responsibility.shouldRespawn(self) || ownExecutable.empty())
        return std::nullopt;
    std::error_code error;
    // Links are resolved so that the launcher is sought beside the real binary; if that fails, the
    // path is used as given.
    std::filesystem::path resolved = std::filesystem::canonical(ownExecutable, error);
    std::string launcher = ExecutablePath::folderOf(error ? ownExecutable : resolved.string()) + "/dioravel";
    if (isExecutableFile(launcher)) {
        Respawn respawn { launcher, { launcher, ownExecutable }, "HAVRELLE_LAUNCHED" };
        // The old first argument is replaced: { core, --snapshot, a.png } becomes { launcher,
        // ownExecutable, --snapshot, a.png }. The size check keeps begin() + 1 within an empty
        // list.
        if (arguments.size() > 1)
            respawn.arguments.insert(respawn.arguments.end(), arguments.list().begin() + 1, arguments.list().end());
        return respawn;
    }
    return Respawn { ownExecutable, arguments.list(), "HAVRELLE_RESPONSIBLE" };
}

std::optional<int> becomeResponsible(const Responsibility& responsibility, const std::string& ownExecutable,
    const Arguments& arguments)
{
    auto respawn = plan(responsibility, getpid(), ownExecutable, arguments);
    if (!respawn)
        return std::nullopt;
    auto ended = responsibility.respawnDisclaimed(respawn->program, respawn->arguments, respawn->marker);
    if (!ended)
        return std::nullopt;
    // With an error set, the exit status is not used and waitFailed is returned instead.
    if (ended->error != 0) {
        Log::line(std::string("Couldn't wait for the started copy of dioravel-core: ") + std::strerror(ended->error));
        return waitFailed;
    }
    return ended->exitStatus;
}

bool canRequest(const std::vector<std::string_view>& keys, const Responsibility& responsibility, pid_t self,
    bool isShippedApp)
{
    if (!responsibility.responsibleFn)
        return isShippedApp && declaresAll(keys);
    pid_t responsible = responsibility.responsibleFn(self);
    // A result of zero or less is treated like the process being responsible for itself.
    if (responsible <= 0 || responsible == self)
        return declaresAll(keys);
    // Another program's declared texts cannot be read here.
    return false;
}

}
