#include "core/App/Settings/FolderMove.h"

#include "platform/base/Log.h"
#include "platform/desktop/LinkTarget.h"
#include "platform/desktop/MoveTemporaries.h"
#include "platform/desktop/QuotedPath.h"
#include "platform/desktop/SafeMove.h"
#include "platform/files/FileLock.h"
#include "platform/files/Files.h"
#include "platform/files/LockFolder.h"
#include "platform/files/UserFolders.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <system_error>

namespace dioravel::FolderMove {

namespace fs = std::filesystem;

namespace {

constexpr const char* doneMarker = ".old-folders-moved";
constexpr const char* lockName = "dioravel-folder-move.lock";
constexpr const char* nameTaken = "the name is taken there";

// One old folder as it is merged: the route's own folder, which entries it moves, and the old and
// new folder of the entries at hand.
struct Level {
    const Route& route;
    fs::path from;
    fs::path to;
};

bool isRealFolder(const fs::path& path)
{
    std::error_code error;
    return fs::is_directory(fs::symlink_status(path, error));
}

bool present(const fs::path& path)
{
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

std::optional<fs::path> relativeTarget(const fs::path& link)
{
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(link, error)))
        return std::nullopt;
    fs::path target = fs::read_symlink(link, error);
    if (error || !target.is_relative())
        return std::nullopt;
    return target;
}

// Whether what the relative link at `link` names lies outside what its route moves: it then names
// something that stays behind, or is gone, once the link has moved.
bool leavesTheMove(const Route& route, const fs::path& link, const fs::path& target)
{
    const fs::path inside = (link.parent_path().lexically_relative(route.from) / target).lexically_normal();
    if (inside.empty() || inside == "." || *inside.begin() == ".." || inside.is_absolute())
        return true;
    return !route.names.empty()
        && std::find(route.names.begin(), route.names.end(), inside.begin()->string()) == route.names.end();
}

// The files an entry holds (a link or a file counts as one), and whether a relative link inside
// it names something outside what its route moves, which a move of the folder as a whole would
// leave naming the wrong thing.
struct Contents {
    int files = 0;
    bool linkLeaving = false;
};

Contents contentsOf(const Route& route, const fs::path& path)
{
    if (!isRealFolder(path))
        return { 1, false };
    Contents contents;
    std::error_code error;
    for (fs::recursive_directory_iterator entry(path, error), end; !error && entry != end; entry.increment(error)) {
        if (entry->is_symlink(error)) {
            ++contents.files;
            if (auto target = relativeTarget(entry->path()))
                contents.linkLeaving = contents.linkLeaving || leavesTheMove(route, entry->path(), *target);
        } else if (!entry->is_directory(error)) {
            ++contents.files;
        }
    }
    return contents;
}

// What a moved relative link holds: unchanged when what it names moves along with it, else the
// way from its new folder to what it named.
std::optional<fs::path> linkTargetFor(const Level& level, const fs::path& entry)
{
    auto target = relativeTarget(entry);
    if (!target)
        return std::nullopt;
    if (!leavesTheMove(level.route, entry, *target))
        return target;
    return LinkTarget::moved(*target, level.from, level.to);
}

std::string reasonFor(const SafeMove::Failure& failure, const Route& route)
{
    if (failure.error == ENOSPC || failure.error == EDQUOT)
        return "no space on the " + route.toName + "'s file system";
    if (failure.error == EROFS)
        return "the " + route.toName + " cannot be written";
    if (failure.stage == SafeMove::Stage::opening && (failure.error == EACCES || failure.error == EPERM))
        return "it cannot be read";
    if (failure.stage == SafeMove::Stage::placing && failure.error == EEXIST)
        return nameTaken;
    if (failure.copyKept)
        return "its whole copy is " + failure.copyKept->string() + ", but " + failure.reason;
    return failure.reason;
}

void keep(Outcome& outcome, const fs::path& path, std::string reason, bool finished)
{
    outcome.kept.push_back({ path, std::move(reason) });
    outcome.finished = outcome.finished && finished;
}

// Whether two plain files hold the same bytes: an old file whose whole copy already has its name in
// the new folder is what a move killed before removing the original left behind.
bool sameBytes(const fs::path& a, const fs::path& b)
{
    std::error_code error;
    if (!fs::is_regular_file(fs::symlink_status(a, error)) || !fs::is_regular_file(fs::symlink_status(b, error))
        || fs::file_size(a, error) != fs::file_size(b, error) || error)
        return false;
    std::ifstream first(a, std::ios::binary), second(b, std::ios::binary);
    std::array<char, 1 << 16> one, other;
    while (first && second) {
        first.read(one.data(), one.size());
        second.read(other.data(), other.size());
        if (first.gcount() != second.gcount() || !std::equal(one.begin(), one.begin() + first.gcount(), other.begin()))
            return false;
    }
    return first.eof() && second.eof();
}

void merge(const Level& level, Outcome& outcome, MoveSteps& steps);

void moveEntry(const Level& level, const fs::path& entry, Outcome& outcome, MoveSteps& steps)
{
    const fs::path target = level.to / entry.filename();
    if (present(target)) {
        std::error_code error;
        if (isRealFolder(entry) && isRealFolder(target))
            merge({ level.route, entry, target }, outcome, steps);
        else if (sameBytes(entry, target) && fs::remove(entry, error))
            ++outcome.movedFiles;
        else
            keep(outcome, entry, nameTaken, true);
        return;
    }
    const Contents contents = contentsOf(level.route, entry);
    if (contents.linkLeaving) {
        // Entry by entry, so that each link that leaves is rewritten on its own.
        merge({ level.route, entry, target }, outcome, steps);
        return;
    }
    auto placed = SafeMove::place(entry, level.to, SafeMove::Naming::ownNameOnly, steps, linkTargetFor(level, entry));
    if (placed) {
        outcome.movedFiles += contents.files;
        return;
    }
    // One that went away meanwhile is not left in place.
    if (!present(entry))
        return;
    const bool permanent = placed.error().stage == SafeMove::Stage::placing && placed.error().error == EEXIST;
    keep(outcome, entry, reasonFor(placed.error(), level.route), permanent);
}

void merge(const Level& level, Outcome& outcome, MoveSteps& steps)
{
    std::error_code error;
    std::vector<fs::path> entries;
    for (fs::directory_iterator entry(level.from, error), end; !error && entry != end; entry.increment(error)) {
        std::string name = entry->path().filename().string();
        if (level.from != level.route.from || level.route.names.empty()
            || std::find(level.route.names.begin(), level.route.names.end(), name) != level.route.names.end())
            entries.push_back(entry->path());
    }
    if (error) {
        keep(outcome, level.from, "it cannot be read: " + error.message(), false);
        return;
    }
    if (entries.empty())
        return;
    std::sort(entries.begin(), entries.end());
    fs::create_directories(level.to, error);
    if (error) {
        keep(outcome, level.from, "the " + level.route.toName + " cannot be made: " + error.message(), false);
        return;
    }
    // What a move stopped half-way by a kill left here.
    MoveTemporaries::removeStale(level.to, "folders");
    for (const fs::path& entry : entries)
        moveEntry(level, entry, outcome, steps);
    if (level.from != level.route.from)
        fs::remove(level.from, error); // only when it was left empty
}

}

std::vector<Route> routes(const fs::path& home, const fs::path& dataHome, const fs::path& config, const fs::path& data)
{
    const fs::path dotFolder = home / ".havrelle";
    const fs::path oldSupport = dataHome / "Havrelle";
    const fs::path oldShipped = dataHome / "Dioravel";
    return {
        { dotFolder, data, { "worlds2d", "props-cache", "desktop-positions.json" }, "data folder" },
        { dotFolder, config, { "anthropic_key" }, "settings folder" },
        { oldSupport, config, { ".env" }, "settings folder" },
        { oldSupport, data, {}, "data folder" },
        { oldShipped, data, {}, "data folder" },
    };
}

Outcome move(const std::vector<Route>& routes, MoveSteps& steps)
{
    Outcome outcome;
    for (const Route& route : routes) {
        std::error_code error;
        // A folder that is a link is not ours to empty; on a file system that ignores case the old
        // "Dioravel" may be the new folder itself.
        if (!isRealFolder(route.from) || fs::equivalent(route.from, route.to, error))
            continue;
        merge({ route, route.from, route.to }, outcome, steps);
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
    std::vector<std::string> reasons;
    for (const Kept& kept : outcome.kept) {
        if (std::find(reasons.begin(), reasons.end(), kept.reason) == reasons.end())
            reasons.push_back(kept.reason);
    }
    for (const std::string& reason : reasons) {
        line += "; left in place, " + reason + ":";
        for (const Kept& kept : outcome.kept) {
            if (kept.reason == reason)
                line += " " + kept.path.string();
        }
    }
    if (!outcome.finished)
        line += "; the next start tries again";
    return line;
}

void once(MoveSteps& steps)
{
    const fs::path data = UserFolders::data();
    const fs::path config = UserFolders::config();
    const fs::path lockFolder = LockFolder::path();
    if (auto ready = LockFolder::prepare(lockFolder); !ready) {
        Log::topic("folders", "the old folders are not moved this time: " + ready.error().message);
        return;
    }
    // Held across the whole move: a second copy started meanwhile waits here, then finds the marker.
    FileLock lock(lockFolder / lockName);
    if (!lock.held()) {
        Log::topic("folders", "the old folders are not moved this time: the lock file " + (lockFolder / lockName).string() + " cannot be taken");
        return;
    }
    if (present(data / doneMarker))
        return;
    Outcome outcome = FolderMove::move(routes(Files::home(), Files::dataHome(), config, data), steps);
    if (std::string line = summary(outcome, config, data); !line.empty())
        Log::topic("folders", oneLine(line));
    if (!outcome.finished)
        return;
    if (auto written = Files::writeAtomically(data / doneMarker, ""); !written)
        Log::topic("folders", written.error().message);
}

}
