#pragma once

#include <filesystem>
#include <string>

namespace dioravel {

// A path as a log line shows it: in double quotes, with quotes, backslashes and control
// characters escaped (\n, \t, \r, \xNN), so that no file name can split or fake a line.
std::string quotedPath(const std::filesystem::path& path);

}
