#pragma once

#include <filesystem>

// The user's folders of this program, after the XDG base directories. The folder variables
// (HAVRELLE_WORLDS2D, HAVRELLE_PROPS_CACHE, HAVRELLE_DEFAULTS_FILE...) still override single paths
// inside them where they are read.
namespace dioravel::UserFolders {

// $XDG_CONFIG_HOME/dioravel: settings and key files.
std::filesystem::path config();
// $XDG_DATA_HOME/dioravel: what the program makes and keeps (made worlds, caches, snapshots,
// schedule, photos, positions).
std::filesystem::path data();

}
