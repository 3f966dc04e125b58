#pragma once

#include "core/Campus/Course.h"
#include "platform/base/Result.h"

#include <cstddef>
#include <filesystem>
#include <vector>

namespace dioravel {

// The schedule file ("schedule.json": the courses as a JSON array, pretty-printed with sorted
// keys) and the "folders-placed" marker beside it, which stands while course folders sit on the
// campus map. Both live in the program's support folder.
namespace ScheduleFile {

inline constexpr const char* fileName = "schedule.json";
inline constexpr const char* placedMarkerName = "folders-placed";
// Far beyond any student's week of courses.
inline constexpr std::size_t maxFileBytes = std::size_t(4) << 20;

// The courses kept in the folder's schedule file; none when there is no file. A file that does
// not read as a list of courses is moved aside, with a line naming it, so that the next save
// cannot take what it held.
std::vector<Course> load(const std::filesystem::path& folder);
// Written whole and atomically: a reader sees the old list or the new one, never a part.
Result<void> save(const std::filesystem::path& folder, const std::vector<Course>& courses);

// Whether the marker stands, and setting or clearing it; failures are only logged.
bool foldersPlaced(const std::filesystem::path& folder);
void setFoldersPlaced(const std::filesystem::path& folder, bool placed);

}

}
