#pragma once

#include "platform/base/Log.h"
#include "platform/desktop/QuotedPath.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace dioravel {

// Where errand messages go ("errand: ...", "sort: ..."); the shell prints them under its prefix.
using ErrandLog = std::function<void(std::string_view message)>;

// The steps of a click or an errand, told only in a --debug run: the plain log keeps to what was
// moved and what failed.
inline void logStep(const ErrandLog& log, std::string_view message)
{
    if (Log::debugEnabled())
        log(message);
}

// A number in an errand message: truncated toward zero, no fraction.
inline std::string logNumber(double value) { return std::to_string(std::int64_t(value)); }

// An icon given a new place on the Desktop (its file stays where it is).
inline std::string placedLine(const std::filesystem::path& item, double x, double y)
{
    return "moved the icon of " + quotedPath(item) + " to (" + logNumber(x) + ", " + logNumber(y) + ")";
}

}
