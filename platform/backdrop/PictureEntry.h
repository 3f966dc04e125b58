#pragma once

#include <map>
#include <optional>
#include <string>

namespace dioravel {

// What a desktop shows: a picture file and how the desktop lays it out (the store's own word
// for it, carried as text).
struct PictureChoice {
    std::string file;
    std::string style;

    friend bool operator==(const PictureChoice&, const PictureChoice&) = default;
};

// One place of a desktop-picture store that holds a picture: one workspace of one monitor, or a
// setting that every monitor and workspace shares.
struct PictureEntry {
    // The monitor's output name; empty for an entry that every monitor shows.
    std::string display;
    // The workspace; empty for an entry that every workspace shows.
    std::string space;
    // Absent where the store names no picture.
    std::optional<PictureChoice> choice;

    friend bool operator==(const PictureEntry&, const PictureEntry&) = default;
};

// A store's entries by their path in the store.
using PictureEntries = std::map<std::string, PictureEntry>;

}
