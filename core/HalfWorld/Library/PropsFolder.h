#pragma once

#include "core/HalfWorld/Foundation/PropArt.h"

#include <filesystem>
#include <optional>
#include <string_view>

// Each world's finished custom props on disk, so a later run shows them without drawing again.
// A key "world id|prop key" owns three files of one stem: "<stem>.png" (the picture),
// "<stem>.json" (its measures) and, for a library creature, "<stem>.lib" ("<asset id> <divide>").
namespace dioravel::CustomPropStore {

// <made worlds folder>/props.
std::filesystem::path propsFolder();

// The stem of a key without extension: every character but a letter, a digit or "-" becomes "_".
std::filesystem::path file(const std::filesystem::path& folder, std::string_view key);

// Art read back from disk. An interim drawing (a stand-in kept when drawing ran out of time) is
// shown, but a new drawing is still asked for.
struct DiskArt {
    PropArt art;
    bool interim = false;
};

// Writes the key's files, each atomically: any creature file first, then the picture, then the
// measures (the old measures are removed before the picture changes, so a crash never pairs a
// new picture with old measures). Failures are ignored; a blank 1 x 1 picture is never written.
void saveDisk(const std::filesystem::path& folder, const PropArt& art, std::string_view key, bool interim = false);

// A library creature when the creature file names one the shared library holds; else the picture
// with its measures; else nothing. Files that do not read are moved aside, with a line naming them.
std::optional<DiskArt> loadDisk(const std::filesystem::path& folder, std::string_view key);

}
