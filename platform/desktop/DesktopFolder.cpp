/*
 * Finds the Desktop folder, lists it, and turns an icon title into one of its files. The location
 * comes from the forced setting, else the user-dirs file, else ~/Desktop. The first source that
 * names a folder decides: if the check turns that folder down, the error is returned and no later
 * source is tried. Listing and title lookup read the folder anew on each call, so they keep no
 * state beyond the path.
 */
#include "platform/desktop/DesktopFolder.h"

#include "platform/base/RunConfig.h"
#include "platform/desktop/QuotedPath.h"
#include "platform/files/Files.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

namespace dioravel {

namespace {

constexpr std::string_view desktopVariable = "HAVRELLE_DESKTOP";
constexpr std::string_view userDirsKey = "XDG_DESKTOP_DIR=";
constexpr std::size_t userDirsMaxBytes = 64 * 1024;

bool isDirectChild(std::string_view name)
{
    // The name is appended to the folder's path, so a separator or ".." could lead out of the
    // folder, and a NUL would end the name early in a system call.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos
        && name.find('\0') == std::string_view::npos;
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    // The carriage return is dropped at the end only, for lines that end in CR LF.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// A double-quoted shell word's text: a backslash stands for the character after it.
std::string unescaped(std::string_view quoted)
{
    std::string text;
    for (std::size_t i = 0; i < quoted.size(); ++i) {
        if (quoted[i] == '\\' && i + 1 < quoted.size())
            ++i;
        text += quoted[i];
    }
    return text;
}

// A path without "." and ".." and without a separator at the end.
std::filesystem::path tidied(const std::filesystem::path& path)
{
    std::filesystem::path normal = path.lexically_normal();
    // "/home/u/" ends in an empty element and becomes "/home/u"; "/" has no file name either but
    // must stay as it is. A leftover empty element would upset the comparison by elements in
    // checked.
    return normal.has_filename() || !normal.has_relative_path() ? normal : normal.parent_path();
}

// The folder a path leads to: links followed as far as they exist.
std::filesystem::path resolved(const std::filesystem::path& path)
{
    std::error_code error;
    std::filesystem::path full = std::filesystem::weakly_canonical(path, error);
    return tidied(error ? std::filesystem::absolute(path, error) : full);
}

// The Desktop at `path`, unless it leads to the home folder or a folder that holds it: all of the
// user's files would then be taken for loose Desktop items. The error tells who chose the path
// (`before` and `after` the folder) and how to choose another.
Result<DesktopFolder> checked(const std::filesystem::path& path, const std::filesystem::path& home, const std::string& before,
    std::string_view after, std::string_view remedy)
{
    std::filesystem::path folder = resolved(path);
    std::filesystem::path homeFolder = resolved(home);
    // Compares whole path elements, not characters. With the home folder /home/u, the folder /home
    // runs out first and is refused, and /home/u/Desktop differs at its last element and passes.
    // The folder /home/u passes for a home of /home/ux, which a plain text prefix test would
    // refuse.
    auto [inFolder, inHome] = std::mismatch(folder.begin(), folder.end(), homeFolder.begin(), homeFolder.end());
    // The path is handed on as it was chosen, with its links unresolved; the resolved form serves
    // only the check.
    if (inFolder != folder.end())
        return DesktopFolder(path);
    std::string what = inHome == homeFolder.end() ? "the home folder" : quotedPath(folder) + " (a folder that holds the home folder)";
    // Added only when the resolved folder differs from the given path, so that the same path is
    // not named twice.
    if (folder != tidied(path))
        what += " (reached through " + quotedPath(path) + ")";
    return Error { "no Desktop: " + before + what + std::string(after) + ", so no icons are shown and no file is moved; "
        + std::string(remedy) };
}

}

Result<DesktopFolder> DesktopFolder::locate()
{
    const std::filesystem::path home = Files::home();
    // A setting that is present but empty counts as not set.
    if (const auto& forced = RunConfig::current().desktop; forced && !forced->empty())
        return checked(*forced, home, std::string(desktopVariable) + " names ", " as the Desktop",
            "set it to a folder inside the home folder");
    std::filesystem::path userDirs = Files::configHome() / "user-dirs.dirs";
    // Without a text, or without a usable line in it, the search goes on to ~/Desktop.
    if (auto text = Files::readWhole(userDirs, userDirsMaxBytes)) {
        if (auto path = parseUserDirs(*text, home))
            return checked(*path, home, quotedPath(userDirs) + " names ", " as the Desktop",
                "to have one, make it and name it there: mkdir ~/Desktop && xdg-user-dirs-update --set DESKTOP ~/Desktop");
    }
    return checked(home / "Desktop", home, "~/Desktop leads to ", "", "make ~/Desktop a folder of its own");
}

std::optional<std::filesystem::path> DesktopFolder::parseUserDirs(std::string_view text, const std::filesystem::path& home)
{
    std::optional<std::filesystem::path> found;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = trimmed(text.substr(0, end));
        // The last line may lack a newline; npos + 1 would wrap to 0, remove nothing and loop for
        // ever.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.starts_with(userDirsKey))
            continue;
        std::string_view value = line.substr(userDirsKey.size());
        // The length test turns away a lone quote, which is both first and last character and
        // would make size() - 2 wrap.
        if (value.size() < 2 || value.front() != '"' || value.back() != '"')
            continue;
        // With the home folder /home/u, "$HOME/Desk" gives /home/u/Desk: cutting 5 characters
        // leaves the slash in place. A relative path such as "Desk" matches no case and leaves an
        // earlier find standing.
        std::string path = unescaped(value.substr(1, value.size() - 2));
        // The file holds "$HOME/<relative>" or an absolute path; the last line wins, as in the shell.
        if (path == "$HOME")
            found = home;
        else if (path.starts_with("$HOME/"))
            found = std::filesystem::path(home.string() + path.substr(5)); // "$HOME//x" is not "/x"
        else if (path.starts_with("/"))
            found = std::filesystem::path(path);
    }
    return found;
}

std::optional<std::vector<DesktopEntry>> DesktopFolder::list() const
{
    std::error_code error;
    std::filesystem::directory_iterator entries(m_path, error);
    if (error)
        return std::nullopt;
    std::vector<DesktopEntry> listed;
    for (; entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        if (error)
            return std::nullopt;
        std::string name = entries->path().filename().string();
        if (name.starts_with('.'))
            continue;
        // An entry whose kind cannot be told is listed as no folder. The next increment sets
        // `error` afresh, so this does not fail the listing.
        DesktopEntry entry { std::move(name), entries->is_directory(error), std::nullopt };
        // A separate error code, so that an unreadable time only leaves the field empty.
        std::error_code timeError;
        auto modified = entries->last_write_time(timeError);
        if (!timeError)
            entry.modified = modified;
        listed.push_back(std::move(entry));
    }
    // A failed increment turns the iterator into the end one, so the loop stops before its own
    // test. A partial list must not pass for a full one: the caller would drop the places of the
    // items left out.
    if (error)
        return std::nullopt;
    // Directory order is unspecified; a fixed order lets the grid give the same places every run.
    std::sort(listed.begin(), listed.end(), [](const DesktopEntry& a, const DesktopEntry& b) { return a.name < b.name; });
    return listed;
}

std::optional<std::filesystem::path> DesktopFolder::resolve(std::string_view title) const
{
    if (!isDirectChild(title))
        return std::nullopt;
    std::filesystem::path direct = m_path / std::string(title);
    std::error_code error;
    // Looks at the link itself, so a link whose target is gone is still found by its name.
    if (std::filesystem::exists(std::filesystem::symlink_status(direct, error)))
        return direct;
    error.clear();
    std::vector<std::string> names;
    for (std::filesystem::directory_iterator entries(m_path, error); !error && entries != std::filesystem::directory_iterator();
         entries.increment(error))
        names.push_back(entries->path().filename().string());
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        // Only the last extension is cut off: "notes" finds notes.md before notes.txt, but "a"
        // does not find a.tar.gz, whose stem is "a.tar".
        if (std::filesystem::path(name).stem() == title)
            return m_path / name;
    }
    return std::nullopt;
}

bool DesktopFolder::isFolder(const std::filesystem::path& path)
{
    std::error_code error;
    // A failed query gives false, the same as a path that is no directory.
    return std::filesystem::is_directory(path, error);
}

}
