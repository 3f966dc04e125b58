/*
 * Picks the folder for lock files from the environment and checks that it is the user's alone.
 * path() only works out the name; prepare() creates the folder and inspects it.
 */
#include "platform/files/LockFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace dioravel::LockFolder {

namespace {

std::filesystem::path absoluteVariable(const char* name)
{
    const char* value = std::getenv(name);
    if (!value || !std::filesystem::path(value).is_absolute())
        return {};
    return value;
}

}

std::filesystem::path path()
{
    if (std::filesystem::path runtime = absoluteVariable("XDG_RUNTIME_DIR"); !runtime.empty())
        return runtime;
    std::filesystem::path cache = absoluteVariable("XDG_CACHE_HOME");
    if (cache.empty()) {
        std::filesystem::path home = absoluteVariable("HOME");
        cache = (home.empty() ? std::filesystem::path("/tmp") : home) / ".cache";
    }
    // The user id keeps users apart under a shared parent: user 1000 with none of the variables
    // set gets /tmp/.cache/dioravel-locks-1000.
    return cache / ("dioravel-locks-" + std::to_string(::getuid()));
}

Result<void> prepare(const std::filesystem::path& folder)
{
    std::error_code ignored;
    std::filesystem::create_directories(folder.parent_path(), ignored);
    ::mkdir(folder.c_str(), 0700);
    struct stat info { };
    // Also catches a failed creation above. lstat does not follow links, so a link is no directory
    // here.
    if (::lstat(folder.c_str(), &info) != 0)
        return Error { "the lock folder " + folder.string() + " cannot be made: " + std::strerror(errno) };
    // Mode 0750 & 077 leaves 050, so group access is refused.
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid() || (info.st_mode & 077) != 0)
        return Error { "the lock folder " + folder.string() + " is not the user's alone" };
    return {};
}

}
