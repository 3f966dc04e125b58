#include "platform/desktop/MoveTemporaries.h"

#include "platform/base/Log.h"
#include "platform/desktop/FileDescriptor.h"
#include "platform/desktop/QuotedPath.h"
#include "platform/desktop/TreeRemoval.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace dioravel::MoveTemporaries {

namespace {

constexpr std::string_view temporaryPrefix = ".dioravel-move-";

// A number as name() writes it: digits only, no sign, no leading zero. Takes it off the front.
std::optional<long long> leadingNumber(std::string_view& text)
{
    long long value = 0;
    auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    const auto length = std::size_t(end - text.data());
    if (failure != std::errc() || length == 0 || text.front() == '-' || text.front() == '+'
        || (text.front() == '0' && length > 1))
        return std::nullopt;
    text.remove_prefix(length);
    return value;
}

bool processGone(pid_t pid)
{
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

}

std::string name(int n)
{
    return std::string(temporaryPrefix) + std::to_string(::getpid()) + "-" + std::to_string(n);
}

std::optional<pid_t> owner(std::string_view name)
{
    if (!name.starts_with(temporaryPrefix))
        return std::nullopt;
    name.remove_prefix(temporaryPrefix.size());
    auto pid = leadingNumber(name);
    if (!pid || *pid <= 0 || *pid != pid_t(*pid) || !name.starts_with('-'))
        return std::nullopt;
    name.remove_prefix(1);
    if (!leadingNumber(name) || !name.empty())
        return std::nullopt;
    return pid_t(*pid);
}

int removeStale(const std::filesystem::path& folder, std::string_view topic)
{
    FileDescriptor opened(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!opened.valid())
        return 0;
    std::vector<std::pair<std::string, pid_t>> stale;
    {
        FileDescriptor listing(::openat(opened.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        DIR* dir = listing.valid() ? ::fdopendir(listing.get()) : nullptr;
        if (!dir)
            return 0;
        listing.release();
        while (const dirent* entry = ::readdir(dir)) {
            if (auto pid = owner(entry->d_name))
                stale.emplace_back(entry->d_name, *pid);
        }
        ::closedir(dir);
    }
    int removed = 0;
    for (const auto& [entry, pid] : stale) {
        struct stat info { };
        if (::fstatat(opened.get(), entry.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0
            || !(S_ISREG(info.st_mode) || S_ISDIR(info.st_mode)) || !processGone(pid))
            continue;
        const std::filesystem::path path = folder / entry;
        if (int failure = TreeRemoval::remove(opened.get(), entry)) {
            Log::topic(topic, "couldn't remove " + quotedPath(path) + ", left by a move that was stopped: " + std::strerror(failure));
            continue;
        }
        Log::topic(topic, "removed " + quotedPath(path) + ", left by a move that was stopped (process " + std::to_string(pid) + " is gone)");
        ++removed;
    }
    return removed;
}

}
