#pragma once

#include "platform/desktop/MoveSteps.h"

#include <filesystem>
#include <string>
#include <vector>

// Moves a user's files from the folders earlier versions kept them in (~/.havrelle,
// $XDG_DATA_HOME/Havrelle, $XDG_DATA_HOME/Dioravel) into the program's XDG folders, once.
// Nothing is ever replaced: an entry whose name is already taken in the new place stays where it
// was; folders present in both are merged entry by entry. Links are moved as links, never entered;
// a relative one is rewritten to name from its new folder what it named from the old one. Across
// file systems each entry is copied under a hidden name, put on disk and renamed into place
// before its original is removed (SafeMove), so that a move stopped at any moment leaves the old
// entry or a whole new one.
namespace dioravel::FolderMove {

// One old folder and where its entries go; `names` limits the move to those entries (for a
// folder shared with another program), empty moves every entry. `toName` names the new folder in
// the reasons a move gives.
struct Route {
    std::filesystem::path from;
    std::filesystem::path to;
    std::vector<std::string> names;
    std::string toName = "new folder";
};

// An entry left in an old folder, and why.
struct Kept {
    std::filesystem::path path;
    std::string reason;
    friend bool operator==(const Kept&, const Kept&) = default;
};

struct Outcome {
    int movedFiles = 0;
    std::vector<Kept> kept;
    // False when something could have moved but did not (a full disk, an unreadable file): the
    // move is to be tried again.
    bool finished = true;
};

// The routes of a user with this home and these folders; the old folders are named after `dataHome`.
std::vector<Route> routes(const std::filesystem::path& home, const std::filesystem::path& dataHome,
    const std::filesystem::path& config, const std::filesystem::path& data);

Outcome move(const std::vector<Route>& routes, MoveSteps& steps = MoveSteps::system());

// The one line that tells the user what moved, what stayed and why; empty when nothing moved or stayed.
std::string summary(const Outcome& outcome, const std::filesystem::path& config, const std::filesystem::path& data);

// Moves the user's old folders unless a marker in the data folder says it was done, logs the
// summary, and leaves the marker once nothing is left that could still move. One running copy
// moves at a time: the others wait for it (a lock in the lock folder), then find the work done.
void once(MoveSteps& steps = MoveSteps::system());

}
