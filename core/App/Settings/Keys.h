#pragma once

#include "platform/files/EnvFile.h"

#include <array>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

// API keys found at run time: the process environment first, then the ".env" file at the root
// folder of the run (the repository root of a development run, the data folder of an installed one).
namespace dioravel::Keys {

// Computed once: the installed root, else the first folder holding ".env" or the repository's
// marker file looking up from the executable's folder and then from the current directory,
// else the current directory. Other parts take it as the repository root too.
const std::filesystem::path& root();

// The root's ".env", shared by every lookup and save of the run.
EnvFile& rootFile();

// The key's value, or absent when it is unset or empty everywhere.
std::optional<std::string> value(std::string_view name);

// The lookup behind value() with a given ".env" file, and its two steps: the environment's value
// without spaces, tabs and quotes at its ends, then the file's; each absent when empty.
std::optional<std::string> lookup(std::string_view name, EnvFile& file);
std::optional<std::string> fromEnvironment(std::string_view name);
std::optional<std::string> fromFile(std::string_view name, EnvFile& file);

// A path as the user knows it: the home folder written "~".
std::string shownPath(const std::filesystem::path& path);

// The keys the studio shows and keeps, in its order.
struct StudioKey {
    std::string_view name;
    std::string_view title;
    std::string_view use;
};
inline constexpr std::array<StudioKey, 3> studioKeys { {
    { "ANTHROPIC_API_KEY", "Claude", "World layouts, drawn props, class schedules" },
    { "PIXELLAB_API_KEY", "PixelLab", "New avatars" },
    { "GEMINI_API_KEY", "Gemini", "Painted worlds" },
} };

// The longest key value kept: service keys are some dozens of characters.
inline constexpr std::size_t maxKeyCharacters = 512;
// What is wrong with a key value as typed (ends already trimmed): a line break, another control
// character, a character that is not printable ASCII or a space, or more than maxKeyCharacters.
std::optional<std::string> problem(std::string_view value);

// Where a key is set: the environment when it holds more than spaces and tabs there, else the
// ".env" file when lookup() finds it, else nowhere.
enum class Origin { missing,
    file,
    environment };
Origin origin(std::string_view name);
Origin origin(std::string_view name, EnvFile& file);

// The first folder, looking up from each start folder in turn, that holds ".env" or the
// repository's marker file ".dioravel-root".
std::optional<std::filesystem::path> findRoot(std::initializer_list<std::filesystem::path> startFolders);

}
