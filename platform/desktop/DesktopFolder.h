#pragma once

#include "platform/base/Result.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dioravel {

// One entry of the Desktop folder as listed.
struct DesktopEntry {
    std::string name;
    bool isFolder = false;
    // The content's last change; absent when it cannot be read.
    std::optional<std::filesystem::file_time_type> modified;
};

// The user's Desktop folder: where it is, what it holds, and which file an icon title stands for.
class DesktopFolder {
public:
    explicit DesktopFolder(std::filesystem::path path)
        : m_path(std::move(path))
    {
    }

    // HAVRELLE_DESKTOP when set, else XDG_DESKTOP_DIR from $XDG_CONFIG_HOME/user-dirs.dirs with
    // $HOME expanded, else ~/Desktop. A folder that is the home folder or holds it is no Desktop
    // (the user-dirs file names the home folder when the user has none): the error then says
    // why, and how to name one.
    static Result<DesktopFolder> locate();
    // The XDG_DESKTOP_DIR line of a user-dirs.dirs text, its quoting undone: nothing when absent
    // or not a path.
    static std::optional<std::filesystem::path> parseUserDirs(std::string_view text, const std::filesystem::path& home);

    const std::filesystem::path& path() const { return m_path; }

    // The entries whose names do not begin with ".", sorted by name (byte order). Nothing when
    // the folder cannot be listed.
    std::optional<std::vector<DesktopEntry>> list() const;

    // The file an icon title stands for: the entry of that name, else the first entry (hidden ones
    // too, in name order) whose name without its extension is the title. Only a direct child:
    // an empty title, one holding "/" or a NUL, "." and ".." stand for nothing.
    std::optional<std::filesystem::path> resolve(std::string_view title) const;

    // A folder: a directory, symbolic links followed.
    static bool isFolder(const std::filesystem::path& path);

private:
    std::filesystem::path m_path;
};

}
