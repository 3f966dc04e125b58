#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Moves a user's files from the folders earlier versions kept them in (~/.havrelle,
// $XDG_DATA_HOME/Havrelle, $XDG_DATA_HOME/Dioravel) into the program's XDG folders, once.
// Nothing is ever replaced: an entry whose name is already taken in the new place stays where it
// was; folders present in both are merged entry by entry. Links are moved as links, never entered.
namespace dioravel::FolderMove {

// One old folder and where its entries go; `names` limits the move to those entries (for a
// folder shared with another program), empty moves every entry.
struct Route {
    std::filesystem::path from;
    std::filesystem::path to;
    std::vector<std::string> names;
};

struct Outcome {
    int movedFiles = 0;
    // Entries left in an old folder: the name was taken in the new place, or the move failed.
    std::vector<std::filesystem::path> kept;
};

// The routes of a user with this home and these folders; the old folders are named after `dataHome`.
std::vector<Route> routes(const std::filesystem::path& home, const std::filesystem::path& dataHome,
    const std::filesystem::path& config, const std::filesystem::path& data);

Outcome move(const std::vector<Route>& routes);

// The one line that tells the user what moved; empty when nothing moved or stayed.
std::string summary(const Outcome& outcome, const std::filesystem::path& config, const std::filesystem::path& data);

// Moves the user's old folders unless a marker in the data folder says it was done, logs the
// summary, and leaves the marker.
void once();

}
