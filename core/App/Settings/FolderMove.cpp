#include "core/App/Settings/FolderMove.h"

#include "platform/base/Log.h"
#include "platform/files/Files.h"
#include "platform/files/UserFolders.h"

#include <algorithm>
#include <system_error>

namespace dioravel::FolderMove {

namespace fs = std::filesystem;

namespace {

constexpr const char* doneMarker = ".old-folders-moved";

bool isRealFolder(const fs::path& path)
{
    std::error_code error;
    return fs::is_directory(fs::symlink_status(path, error));
}

int countFiles(const fs::path& path)
{
    if (!isRealFolder(path))
        return 1;
    int count = 0;
    std::error_code error;
    for (fs::recursive_directory_iterator entry(path, error), end; !error && entry != end; entry.increment(error)) {
        if (!entry->is_directory(error) || entry->is_symlink(error))
            ++count;
    }
    return count;
}

// A rename, else (another file system) a copy that keeps links as links, then the removal.
bool relocate(const fs::path& from, const fs::path& to)
{
    std::error_code error;
    fs::rename(from, to, error);
    if (!error)
        return true;
    if (error != std::errc::cross_device_link)
        return false;
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
    if (error) {
        fs::remove_all(to, error);
        return false;
    }
    fs::remove_all(from, error);
    return true;
}

void merge(const fs::path& from, const fs::path& to, const std::vector<std::string>& names, Outcome& outcome)
{
    std::error_code error;
    std::vector<fs::path> entries;
    for (fs::directory_iterator entry(from, error), end; !error && entry != end; entry.increment(error)) {
        std::string name = entry->path().filename().string();
        if (names.empty() || std::find(names.begin(), names.end(), name) != names.end())
            entries.push_back(entry->path());
    }
    if (entries.empty())
        return;
    std::sort(entries.begin(), entries.end());
    fs::create_directories(to, error);
    for (const fs::path& entry : entries) {
        fs::path target = to / entry.filename();
        if (!fs::exists(fs::symlink_status(target, error))) {
            int files = countFiles(entry);
            if (relocate(entry, target))
                outcome.movedFiles += files;
            else
                outcome.kept.push_back(entry);
        } else if (isRealFolder(entry) && isRealFolder(target)) {
            merge(entry, target, {}, outcome);
            fs::remove(entry, error); // only when it was left empty
        } else {
            outcome.kept.push_back(entry);
        }
    }
}

}

std::vector<Route> routes(const fs::path& home, const fs::path& dataHome, const fs::path& config, const fs::path& data)
{
    const fs::path dotFolder = home / ".havrelle";
    const fs::path oldSupport = dataHome / "Havrelle";
    const fs::path oldShipped = dataHome / "Dioravel";
    return {
        { dotFolder, data, { "worlds2d", "props-cache", "desktop-positions.json" } },
        { dotFolder, config, { "anthropic_key" } },
        { oldSupport, config, { ".env" } },
        { oldSupport, data, {} },
        { oldShipped, data, {} },
    };
}

Outcome move(const std::vector<Route>& routes)
{
    Outcome outcome;
    for (const Route& route : routes) {
        std::error_code error;
        // A folder that is a link is not ours to empty; on a file system that ignores case the old
        // "Dioravel" may be the new folder itself.
        if (!isRealFolder(route.from) || fs::equivalent(route.from, route.to, error))
            continue;
        merge(route.from, route.to, route.names, outcome);
        if (route.names.empty())
            fs::remove(route.from, error); // only when it was left empty
    }
    return outcome;
}

std::string summary(const Outcome& outcome, const fs::path& config, const fs::path& data)
{
    if (outcome.movedFiles == 0 && outcome.kept.empty())
        return {};
    std::string line = "moved " + std::to_string(outcome.movedFiles) + (outcome.movedFiles == 1 ? " file" : " files")
        + " from the old folders into " + data.string() + " and " + config.string();
    if (!outcome.kept.empty()) {
        line += "; left in place (the name is taken there, or it could not move):";
        for (const fs::path& path : outcome.kept)
            line += " " + path.string();
    }
    return line;
}

void once()
{
    const fs::path data = UserFolders::data();
    const fs::path config = UserFolders::config();
    std::error_code error;
    if (fs::exists(fs::symlink_status(data / doneMarker, error)))
        return;
    Outcome outcome = FolderMove::move(routes(Files::home(), Files::dataHome(), config, data));
    if (std::string line = summary(outcome, config, data); !line.empty())
        Log::topic("folders", line);
    if (auto written = Files::writeAtomically(data / doneMarker, ""); !written)
        Log::topic("folders", written.error().message);
}

}
