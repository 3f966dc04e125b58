#pragma once

#include <filesystem>
#include <optional>

// Tells a development run (the program started from a build folder) from an installed one
// (<prefix>/bin/dioravel-core beside <prefix>/share/dioravel holding the worlds and the asset
// library). Every run first moves a user's files from the folders of earlier versions (FolderMove).
// An installed run works in the user's data folder: its writable folders are made there, the
// installed content is linked into it, it becomes the current directory, and the folder variables
// of the made worlds, the drawn-prop cache and the asset library point into it.
namespace dioravel::AppPaths {

// Moves old folders once, drops the links of a removed installed copy and prepares an installed
// run. Called first of all by main.
void bootstrap();

bool isShippedApp();
// The installed content folder (share/dioravel), present only in an installed run.
const std::optional<std::filesystem::path>& bundledResources();
// The data folder, prepared on first use; absent in a development run.
const std::optional<std::filesystem::path>& shippedRoot();
// $XDG_DATA_HOME/dioravel: what the program makes and keeps, installed or not.
std::filesystem::path dataFolder();
// $XDG_CONFIG_HOME/dioravel: the settings and key files.
std::filesystem::path configFolder();

// The steps behind the values above, for any executable and folders.

// The installed content folder of `executable` (links resolved): its folder is "bin" and
// ../share/dioravel holds both "library/index.json" and "worlds".
std::optional<std::filesystem::path> resourcesFor(const std::filesystem::path& executable);
// Makes the writable folders in `support` and links the content of `resources` into it.
std::filesystem::path prepare(const std::filesystem::path& resources, const std::filesystem::path& support);
// Drops the links an installed copy made in `support` ("library", "worlds/<name>",
// "avatars/<name>") whose target, in an installed content folder (<prefix>/share/dioravel), is
// gone: the program was removed or moved. Files, folders and any other link stay.
void dropDanglingLinks(const std::filesystem::path& support);
// Makes `at` a symbolic link to `to`, leaving any real file or folder at `at` alone.
void link(const std::filesystem::path& at, const std::filesystem::path& to);
// Enters `root` as the current directory and sets the folder variables that are not set yet.
void enter(const std::filesystem::path& root, const std::filesystem::path& resources);

}
