/*
 * Finds other processes with the program's name by reading the process table, then sorts them by
 * the display named in their environment. The name search yields process ids, and bySeat compares
 * each one's seat with the caller's. Processes can end while they are being read, so a file that
 * cannot be read gives an empty or absent value rather than an error.
 */
#include "core/App/Tools/OtherWallpapers.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <unistd.h>

namespace dioravel::OtherWallpapers {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kernelNameLength = 15;

// The whole text must be a positive number: "12a", "0" and "" are refused. This also filters out
// the entries of the process table that are not processes.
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
    // The search runs from the end because the name itself may contain ")". In "42 (a) b) S 7 42"
    // the last ")" is followed by " S ", so the parent id 7 begins four characters after it.
    std::size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 4 >= stat.size())
        return std::nullopt;
    std::string_view rest = std::string_view(stat).substr(close + 4);
    return parsePid(rest.substr(0, rest.find(' ')));
}

// The real user id: the first number of the "Uid:" line of <pid>/status.
std::optional<uid_t> realUserOf(const fs::path& processFolder)
{
    std::ifstream in(processFolder / "status");
    constexpr std::string_view label = "Uid:";
    for (std::string line; std::getline(in, line);) {
        if (!line.starts_with(label))
            continue;
        std::string_view rest = std::string_view(line).substr(label.size());
        // When only blanks follow the label the search returns npos; the min turns that into
        // removing everything, and the parse then fails on empty text.
        rest.remove_prefix(std::min(rest.find_first_not_of(" \t"), rest.size()));
        uid_t user = 0;
        auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), user);
        if (error != std::errc() || (end != rest.data() + rest.size() && *end != '\t' && *end != ' '))
            return std::nullopt;
        return user;
    }
    return std::nullopt;
}

}

std::vector<pid_t> find(const fs::path& processTable, std::string_view name, pid_t self, pid_t parent, uid_t user)
{
    std::string_view kernelName = name.substr(0, kernelNameLength);
    std::vector<pid_t> found;
    std::error_code error;
    // A table that cannot be opened gives an empty list, and an error midway ends the walk with
    // what was found so far.
    for (fs::directory_iterator entry(processTable, error), end; !error && entry != end; entry.increment(error)) {
        auto pid = parsePid(entry->path().filename().string());
        if (!pid || *pid == self || *pid == parent)
            continue;
        if (firstLine(entry->path() / "comm") != kernelName)
            continue;
        // Unknown values act differently here: an unreadable parent does not exclude a process,
        // but an unreadable user does.
        if (parentOf(entry->path()) == self || realUserOf(entry->path()) != user)
            continue;
        found.push_back(*pid);
    }
    std::sort(found.begin(), found.end());
    return found;
}

Seat seatOf(std::string_view environment)
{
    Seat seat;
    while (!environment.empty()) {
        std::string_view entry = environment.substr(0, environment.find('\0'));
        // The last entry may lack its closing NUL, so the step is capped at what is left.
        environment.remove_prefix(std::min(entry.size() + 1, environment.size()));
        if (entry.starts_with("DISPLAY="))
            seat.display = entry.substr(8);
        else if (entry.starts_with("WAYLAND_DISPLAY="))
            seat.wayland = entry.substr(16);
    }
    // Only a dot after the last colon is cut: "a.b:10.0" becomes "a.b:10", and the dots of the
    // host name stay.
    if (std::size_t colon = seat.display.rfind(':'); colon != std::string::npos) {
        if (std::size_t dot = seat.display.find('.', colon); dot != std::string::npos)
            seat.display.resize(dot);
    }
    return seat;
}

Seat currentSeat()
{
    std::string environment;
    for (const char* name : { "DISPLAY", "WAYLAND_DISPLAY" }) {
        // Built in the layout of an environ block so that seatOf trims this process's values
        // exactly as it trims the others'.
        if (const char* value = std::getenv(name))
            environment.append(name).append("=").append(value).push_back('\0');
    }
    return seatOf(environment);
}

Copies bySeat(const fs::path& processTable, const std::vector<pid_t>& pids, const Seat& seat)
{
    Copies copies;
    for (pid_t pid : pids) {
        std::ifstream in(processTable / std::to_string(pid) / "environ", std::ios::binary);
        std::string environment((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // An empty block would parse as a seat with no displays and could match a caller that has
        // none, so it is ruled out before the comparison.
        if (!in.is_open() || environment.empty() || seatOf(environment) != seat)
            ++copies.elsewhere;
        else
            copies.here.push_back(pid);
    }
    return copies;
}

Copies onThisSeat(const fs::path& program)
{
    return bySeat("/proc", find(program), currentSeat());
}

std::vector<pid_t> find(const fs::path& program)
{
    std::string name = program.filename().string();
    if (name.empty())
        return {};
    return find("/proc", name, getpid(), getppid(), getuid());
}

}
