#pragma once

#include <optional>
#include <string>
#include <string_view>

// The side-view world's fixed time of day from `--clock`.
namespace dioravel::DayClock {

// Minutes of the day of "HH:MM" (hour 0...23, minute 0...59, each a whole number with an optional
// sign; empty pieces between colons are dropped); none for anything else.
std::optional<double> parse(std::string_view text);

// The minutes of the --clock value; a value that does not parse prints a line and gives none.
// The caller keeps the answer for the run.
std::optional<double> fixedMinutes(const std::optional<std::string>& clockFlag);

}
