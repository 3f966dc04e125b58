#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The course organizer from the command line: the Desktop of this user, its folders placed on
// the campus map or brought back to the side, in a run of their own on the main queue.
namespace dioravel::CourseModes {

// --return-folders: the lines of the run.
std::vector<std::string> returnFolders();
// --organize [image]: reads the picture into the schedule file first when one is given, prints
// the courses, places the folders and prints the lines; the exit status. `program` is argument 0,
// which tells other running copies.
int organize(const std::optional<std::filesystem::path>& scheduleImage, const std::filesystem::path& program);

}
