/*
 * Keeps the course list and the folders-placed marker on disk. Loading ends in an empty list on
 * every failure, with the reason logged when a file was found but did not read, while saving hands
 * its result back to the caller. The marker is an independent file whose existence is its whole
 * meaning.
 */
#include "core/Campus/ScheduleFile.h"

#include "platform/base/Log.h"
#include "platform/files/Files.h"
#include "platform/files/JsonFile.h"

#include <nlohmann/json.hpp>

#include <fstream>

namespace dioravel::ScheduleFile {

namespace fs = std::filesystem;

std::vector<Course> load(const fs::path& folder)
{
    const fs::path file = folder / fileName;
    // With an error code exists() does not throw; a path that can't be examined counts as absent,
    // so it gives no courses and no log line.
    std::error_code missing;
    if (!fs::exists(file, missing))
        return {};
    std::string reason;
    if (auto root = JsonFile::read(file, maxFileBytes)) {
        Result<std::vector<Course>> courses = coursesFromJson(*root);
        if (courses)
            return std::move(courses).value();
        reason = courses.error().message;
    } else {
        reason = root.error().reason;
    }
    std::string what = file.string() + ": " + reason;
    if (auto aside = Files::moveAside(file))
        Log::topic("organize", what + "; moved aside to " + aside->string() + ".");
    else
        Log::topic("organize", what + "; " + aside.error().message);
    return {};
}

Result<void> save(const fs::path& folder, const std::vector<Course>& courses)
{
    // Bytes that are not valid UTF-8 are replaced in the dump; the library's default would throw
    // on them.
    nlohmann::json list = nlohmann::json::array();
    for (const Course& course : courses)
        list.push_back(course.toJson());
    // Objects keep their keys sorted, so each course reads aliases, building, code, guessed, room, title.
    std::string text = list.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    return Files::writeAtomically(folder / fileName, text);
}

bool foldersPlaced(const fs::path& folder)
{
    std::error_code error;
    return fs::exists(folder / placedMarkerName, error);
}

void setFoldersPlaced(const fs::path& folder, bool placed)
{
    const fs::path marker = folder / placedMarkerName;
    std::error_code error;
    if (!placed) {
        // remove() also returns false when there was no marker, so the error is what tells a
        // failure; clearing twice is silent.
        if (!fs::remove(marker, error) && error)
            Log::topic("organize", "couldn't remove " + marker.string() + ": " + error.message());
        return;
    }
    // The error is not looked at here, because a folder that could not be made shows up as the
    // marker failing to open.
    fs::create_directories(folder, error);
    // Opening for append creates the marker when absent and leaves one that already stands as it
    // was.
    if (!std::ofstream(marker, std::ios::binary | std::ios::app))
        Log::topic("organize", "couldn't write " + marker.string());
}

}
