#include "platform/notify/NoteFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace dioravel::NoteFolder {

namespace {

constexpr mode_t ownerOnly = 0700;
constexpr mode_t othersBits = 0077;

Error refused(const std::filesystem::path& folder, std::string_view why)
{
    return Error { "the note folder " + folder.string() + " " + std::string(why) };
}

}

std::filesystem::path standard()
{
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && std::filesystem::path(runtime).is_absolute())
        return std::filesystem::path(runtime) / "dioravel-notes";
    return std::filesystem::path("/tmp") / ("dioravel-notes-" + std::to_string(::getuid()));
}

Result<void> check(const std::filesystem::path& folder)
{
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0)
        return refused(folder, std::string("cannot be read: ") + std::strerror(errno));
    if (!S_ISDIR(info.st_mode))
        return refused(folder, "is not a folder");
    if (info.st_uid != ::getuid())
        return refused(folder, "belongs to another user");
    if (info.st_mode & othersBits)
        return refused(folder, "is open to other users");
    return {};
}

Result<void> make(const std::filesystem::path& folder)
{
    if (::mkdir(folder.c_str(), ownerOnly) != 0 && errno != EEXIST)
        return refused(folder, std::string("cannot be made: ") + std::strerror(errno));
    return check(folder);
}

}
