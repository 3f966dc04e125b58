/*
 * Looks for one service key in several places and remembers which place gave it. findKey() tries
 * them in the order of KeyPlace and stops at the first key that is not empty; providedKey() puts
 * the offline check in front of it. KeyPlaces borrows the ".env" file and the settings through
 * pointers, and a null one means that place is skipped.
 */
#include "core/App/Settings/VoiceMood.h"

#include "core/App/Settings/AppPaths.h"
#include "core/App/Settings/Keys.h"
#include "core/HalfWorld/ServiceKey/ServiceKey.h"
#include "platform/base/RunConfig.h"
#include "platform/files/Defaults.h"
#include "platform/files/EnvFile.h"
#include "platform/text/Text.h"

#include <cstdlib>

namespace dioravel::VoiceMood {

namespace {

constexpr const char* keyName = "ANTHROPIC_API_KEY";
// The "=" is part of the prefix, so a longer name such as "ANTHROPIC_API_KEY_2=" does not match.
constexpr std::string_view keyPrefix = "ANTHROPIC_API_KEY=";

std::optional<std::string> fromSettings(const Defaults& settings)
{
    std::optional<std::string> stored = settings.string(keyName);
    if (!stored)
        return std::nullopt;
    std::string_view key = Text::trimmingWhitespaceAndNewlines(*stored);
    // The trimmed text is a view, so it is copied into a string of its own before `stored` goes
    // out of scope.
    return key.empty() ? std::nullopt : std::optional<std::string>(key);
}

}

KeyPlaces KeyPlaces::program() { return { &Keys::rootFile(), &Defaults::shared(), AppPaths::configFolder() }; }

std::string KeyPlaces::describe(KeyPlace place) const
{
    switch (place) {
    case KeyPlace::environment:
        return std::string("the environment (") + keyName + ")";
    case KeyPlace::rootFile:
        // Without a file the path is empty, and shownPath() returns an empty path unchanged.
        return Keys::shownPath(rootFile ? rootFile->file() : std::filesystem::path());
    case KeyPlace::settings:
        return Keys::shownPath(settings ? settings->file() : std::filesystem::path());
    case KeyPlace::settingsEnv:
        return Keys::shownPath(settingsFolder / ".env");
    case KeyPlace::keyFile:
        return Keys::shownPath(settingsFolder / "anthropic_key");
    }
    return {};
}

std::optional<std::string> keyFromSupportFile(const std::filesystem::path& file)
{
    auto text = EnvFile::readText(file);
    if (!text)
        return std::nullopt;
    for (const EnvFile::Line& line : EnvFile::entryLines(*text)) {
        if (!line.text.starts_with(keyPrefix))
            continue;
        std::string_view key = EnvFile::cleanValue(line.text.substr(keyPrefix.size()));
        // An empty first entry ends the search of this file: a later line with a key is not
        // consulted, and findKey() goes on to the key file.
        if (key.empty())
            return std::nullopt;
        return std::string(key);
    }
    return std::nullopt;
}

std::optional<FoundKey> findKey(const KeyPlaces& places)
{
    // Tags a key with the place it came from, and passes an absent key on as absent.
    auto found = [](std::optional<std::string> key, KeyPlace place) {
        return key ? std::optional<FoundKey>({ std::move(*key), place }) : std::nullopt;
    };
    if (auto key = found(Keys::fromEnvironment(keyName), KeyPlace::environment))
        return key;
    if (places.rootFile) {
        if (auto key = found(Keys::fromFile(keyName, *places.rootFile), KeyPlace::rootFile))
            return key;
    }
    if (places.settings) {
        if (auto key = found(fromSettings(*places.settings), KeyPlace::settings))
            return key;
    }
    // Joined to an empty folder, ".env" and "anthropic_key" would be relative paths, read from
    // whatever the current directory is.
    if (places.settingsFolder.empty())
        return std::nullopt;
    if (auto key = found(keyFromSupportFile(places.settingsFolder / ".env"), KeyPlace::settingsEnv))
        return key;
    return found(ServiceKey::fromKeyFile(places.settingsFolder / "anthropic_key"), KeyPlace::keyFile);
}

std::optional<std::string> providedKey(const KeyPlaces& places)
{
    // Checked before findKey(), so that an offline run does not look in any of the places.
    if (RunConfig::current().offline)
        return std::nullopt;
    std::optional<FoundKey> found = findKey(places);
    return found ? std::optional<std::string>(std::move(found->key)) : std::nullopt;
}

std::optional<std::string> providedKey() { return providedKey(KeyPlaces::program()); }

}
