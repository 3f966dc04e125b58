#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace dioravel {
class Defaults;
class EnvFile;
}

// The key of the hosted model service ("ANTHROPIC_API_KEY"): the one look-up behind every request
// to that service, the studio's setup check and its key card.
namespace dioravel::VoiceMood {

// The places the key is looked for, in this order.
enum class KeyPlace {
    environment, // the variable ANTHROPIC_API_KEY
    rootFile, // the ".env" of the run's root folder, where the studio saves keys
    settings, // the settings' "ANTHROPIC_API_KEY"
    settingsEnv, // the first "ANTHROPIC_API_KEY=" line of the settings folder's ".env"
    keyFile, // the settings folder's "anthropic_key"
};

struct FoundKey {
    std::string key;
    KeyPlace place;
};

struct KeyPlaces {
    EnvFile* rootFile = nullptr;
    const Defaults* settings = nullptr;
    std::filesystem::path settingsFolder;

    // The program's own: Keys::rootFile(), Defaults::shared(), $XDG_CONFIG_HOME/dioravel.
    static KeyPlaces program();
    // Where a place is, as the user knows it: "the environment (ANTHROPIC_API_KEY)" or a file
    // with the home folder written "~".
    std::string describe(KeyPlace place) const;
};

// The first place holding a key that is not empty, offline or not.
std::optional<FoundKey> findKey(const KeyPlaces& places);

// The key the program hands its hosted-model clients: none at all while HAVRELLE_OFFLINE is set,
// so that offline really means no requests; else findKey()'s.
std::optional<std::string> providedKey(const KeyPlaces& places);
std::optional<std::string> providedKey();

// The settings folder's ".env" reader: the first line that, trimmed and without a leading "export ",
// begins with "ANTHROPIC_API_KEY=" decides.
std::optional<std::string> keyFromSupportFile(const std::filesystem::path& file);

}
