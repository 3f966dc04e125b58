#include "platform/desktop/DesktopFolder.h"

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
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos
        && name.find('\0') == std::string_view::npos;
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

}

DesktopFolder DesktopFolder::locate()
{
    if (const char* forced = std::getenv(desktopVariable.data()); forced && *forced)
        return DesktopFolder(forced);
    std::filesystem::path home = Files::home();
    if (auto text = Files::readWhole(Files::configHome() / "user-dirs.dirs", userDirsMaxBytes)) {
        if (auto path = parseUserDirs(*text, home))
            return DesktopFolder(*path);
    }
    return DesktopFolder(home / "Desktop");
}

std::optional<std::filesystem::path> DesktopFolder::parseUserDirs(std::string_view text, const std::filesystem::path& home)
{
    std::optional<std::filesystem::path> found;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = trimmed(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.starts_with(userDirsKey))
            continue;
        std::string_view value = line.substr(userDirsKey.size());
        if (value.size() < 2 || value.front() != '"' || value.back() != '"')
            continue;
        value = value.substr(1, value.size() - 2);
        // The file holds "$HOME/<relative>" or an absolute path; the last line wins, as in the shell.
        if (value == "$HOME")
            found = home;
        else if (value.starts_with("$HOME/"))
            found = home / std::string(value.substr(6));
        else if (value.starts_with("/"))
            found = std::filesystem::path(std::string(value));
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
        DesktopEntry entry { std::move(name), entries->is_directory(error), std::nullopt };
        std::error_code timeError;
        auto modified = entries->last_write_time(timeError);
        if (!timeError)
            entry.modified = modified;
        listed.push_back(std::move(entry));
    }
    if (error)
        return std::nullopt;
    std::sort(listed.begin(), listed.end(), [](const DesktopEntry& a, const DesktopEntry& b) { return a.name < b.name; });
    return listed;
}

std::optional<std::filesystem::path> DesktopFolder::resolve(std::string_view title) const
{
    if (!isDirectChild(title))
        return std::nullopt;
    std::filesystem::path direct = m_path / std::string(title);
    std::error_code error;
    if (std::filesystem::exists(std::filesystem::symlink_status(direct, error)))
        return direct;
    error.clear();
    std::vector<std::string> names;
    for (std::filesystem::directory_iterator entries(m_path, error); !error && entries != std::filesystem::directory_iterator();
         entries.increment(error))
        names.push_back(entries->path().filename().string());
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        if (std::filesystem::path(name).stem() == title)
            return m_path / name;
    }
    return std::nullopt;
}

bool DesktopFolder::isFolder(const std::filesystem::path& path)
{
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

}
