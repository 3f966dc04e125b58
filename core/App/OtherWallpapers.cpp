/*
 * Finds other running processes of the same program by walking a process table laid out like
 * /proc. Entries are matched on their comm name, and the caller, its parent and its direct
 * children are left out. The table's path and both process ids are parameters of the inner find;
 * the short form supplies the real ones.
 */
#include "core/App/OtherWallpapers.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>

namespace dioravel::OtherWallpapers {

namespace fs = std::filesystem;

namespace {

// Linux keeps at most 15 bytes of a process name in comm, so longer names are cut before
// comparing.
constexpr std::size_t kernelNameLength = 15;

// The whole text must be a positive number, which also passes over table entries such as "self".
std::optional<pid_t> parsePid(std::string_view text)
{
    pid_t pid = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), pid);
    if (error != std::errc() || end != text.data() + text.size() || pid <= 0)
        return std::nullopt;
    return pid;
}

std::string firstLine(const fs::path& file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// The parent field of <pid>/stat: "pid (name) state ppid ...", where the name may hold anything.
std::optional<pid_t> parentOf(const fs::path& processFolder)
{
    std::string stat = firstLine(processFolder / "stat");
    std::size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 4 >= stat.size())
        return std::nullopt;
    // Skips the bracket, a space, the one-letter state and a space: "7 (a) b) S 42 1" leaves "42
    // 1", so the parent is 42. Searching for the last bracket keeps one inside the name from
    // misleading this.
    std::string_view rest = std::string_view(stat).substr(close + 4);
    return parsePid(rest.substr(0, rest.find(' ')));
}

}

std::vector<pid_t> find(const fs::path& processTable, std::string_view name, pid_t self, pid_t parent)
{
    std::string_view kernelName = name.substr(0, kernelNameLength);
    std::vector<pid_t> found;
    std::error_code error;
    for (fs::directory_iterator entry(processTable, error), end; !error && entry != end; entry.increment(error)) {
        auto pid = parsePid(entry->path().filename().string());
        if (!pid || *pid == self || *pid == parent)
            continue;
        if (firstLine(entry->path() / "comm") != kernelName)
            continue;
        // A process whose stat can't be read has no known parent and stays in the result.
        if (parentOf(entry->path()) == self)
            continue;
        found.push_back(*pid);
    }
    std::sort(found.begin(), found.end());
    return found;
}

std::vector<pid_t> find(const fs::path& program)
{
    std::string name = program.filename().string();
    // An empty name would equal the empty line read from a missing comm file.
    if (name.empty())
        return {};
    return find("/proc", name, getpid(), getppid());
}

}
