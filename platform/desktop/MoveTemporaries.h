#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

// The hidden copies a move makes in its target folder before it renames them into place: named
// after this program and the process that makes them, so that a later start can tell those of a
// move that was killed half-way from those of a move still running.
namespace dioravel::MoveTemporaries {

// The n-th temporary name of this process: ".dioravel-move-<pid>-<n>".
std::string name(int n);

// The process whose temporary bears exactly this name; nothing for any other name.
std::optional<pid_t> owner(std::string_view name);

// Removes from `folder` the temporaries of processes that are gone: regular files and folders
// only, never through a symbolic link, and never one whose process still runs. Each removal is
// logged under `topic`; gives how many there were.
int removeStale(const std::filesystem::path& folder, std::string_view topic = "desktop");

}
