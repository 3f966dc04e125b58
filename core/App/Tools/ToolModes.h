#pragma once

#include "core/App/Run/RunFlags.h"
#include "core/App/Settings/Arguments.h"
#include "core/App/Tools/ToolServices.h"

#include <optional>

// The command-line tool modes of the main program: each does one job, prints its result and
// gives the exit status; no window is opened. The first mode present wins.
namespace dioravel::ToolModes {

// --ask-accessibility, --quit-all, --soundtrack-render, --render-previews, --return-folders and
// --organize, tested in this order before the consent step. Absent when none was asked for.
std::optional<int> runBeforeConsent(const Arguments& arguments, const ToolServices& services);

// --errand-probe and --export, which need the run flags' start folders. Absent when neither runs
// (a trailing --export without a path is no export).
std::optional<int> runAfterFlags(const Arguments& arguments, const RunFlags& flags, const ToolServices& services);

// The consent step is skipped when one of these modes was asked for.
bool skipsConsent(const Arguments& arguments);

}
