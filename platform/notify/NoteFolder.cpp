/*
 * Chooses the folder for the note sockets and tests that it is a real directory of this user with
 * the exact mode. make ends in check, so a folder that was already there passes the same tests as
 * a new one.
 */
#include "platform/notify/NoteFolder.h"

#include "platform/files/Files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace dioravel::NoteFolder {

namespace {

constexpr mode_t ownerOnly = 0700;
// The setuid, setgid and sticky bits count too, so a folder of mode 02700 is refused.
constexpr mode_t permissionBits = 07777;

Error refused(const std::filesystem::path& folder, std::string_view why)
{
    return Error { "the note folder " + folder.string() + " " + std::string(why) };
}

}

std::filesystem::path standard()
{
    // An unset, empty or relative value falls through to the cache folder.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && std::filesystem::path(runtime).is_absolute())
        return std::filesystem::path(runtime) / "dioravel-notes";
    return Files::cacheHome() / "dioravel" / "notes";
}

Result<void> check(const std::filesystem::path& folder)
{
    struct stat info { };
    if (::lstat(folder.c_str(), &info) != 0)
        return refused(folder, std::string("cannot be read: ") + std::strerror(errno));
    if (!S_ISDIR(info.st_mode))
        return refused(folder, "is not a folder");
    if (info.st_uid != ::getuid())
        return refused(folder, "belongs to another user");
    if (mode_t mode = info.st_mode & permissionBits; mode != ownerOnly) {
        char octal[16];
        std::snprintf(octal, sizeof octal, "%04o", unsigned(mode));
        return refused(folder, "has mode " + std::string(octal) + ", not 0700");
    }
    return {};
}

Result<void> make(const std::filesystem::path& folder)
{
    // When the parents cannot be made, the mkdir below fails as well and its errno gives the
    // message.
    std::error_code ignored;
    std::filesystem::create_directories(folder.parent_path(), ignored);
    // EEXIST says nothing of what the entry is; check decides that.
    if (::mkdir(folder.c_str(), ownerOnly) != 0 && errno != EEXIST)
        return refused(folder, std::string("cannot be made: ") + std::strerror(errno));
    return check(folder);
}

}
