#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace dioravel {

// A path as a log line shows it: in double quotes, with quotes, backslashes and control
// characters escaped (\n, \t, \r, \xNN), so that no file name can split or fake a line.
std::string quotedPath(const std::filesystem::path& path);

// A message as one log line: its control characters escaped the same way, nothing quoted, so that
// a name inside it cannot split it.
std::string oneLine(std::string_view text);

}
