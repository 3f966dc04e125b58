#pragma once

#include "platform/backdrop/PictureEntry.h"

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// Editing a desktop-picture store's entries as values: spreading snapshots over every monitor and
// workspace, and finding and replacing the choices that point into our snapshot folder.
namespace dioravel::SpacesStore {

using Transform = std::function<PictureEntry(const std::string& path, const PictureEntry& entry)>;
// Choices by monitor output name.
using Choices = std::map<std::string, PictureChoice>;

// Every entry replaced by the transform's result for it, in path order.
PictureEntries mapDesktops(const PictureEntries& entries, const Transform& transform);
// A choice showing `file` laid out in `fillStyle`; none while the store holds no picture at all,
// since a store that shows none is not the one the desktop reads.
std::optional<PictureChoice> imageChoice(const PictureEntries& entries, const std::filesystem::path& file,
    std::string_view fillStyle);
// Each monitor's entries, on every workspace, get that monitor's choice; entries every monitor
// shares get the choice of the output name that sorts first. Entries are changed, never added.
PictureEntries applyEverywhere(const PictureEntries& entries, const Choices& choices);

// Whether `file` lies inside `folder`, comparing whole path components.
bool isInside(const std::filesystem::path& file, const std::filesystem::path& folder);
bool isOurs(const std::optional<PictureChoice>& choice, const std::filesystem::path& folder);
bool holdsOurs(const PictureEntries& entries, const std::filesystem::path& folder);
// Our choices replaced by the user's: the choice most entries hold (the first met among equals),
// else the first by key of `originals` laid out in `fillStyle`; unchanged without either.
PictureEntries removingOurs(const PictureEntries& entries, const std::filesystem::path& folder,
    const std::map<std::string, std::filesystem::path>& originals, std::string_view fillStyle);

}
