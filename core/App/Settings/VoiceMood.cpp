#include "core/App/Settings/VoiceMood.h"

#include "core/App/Settings/AppPaths.h"
#include "core/App/Settings/Keys.h"
#include "platform/files/Defaults.h"
#include "platform/files/EnvFile.h"
#include "platform/text/Text.h"

#include <cstdlib>

namespace dioravel::VoiceMood {

namespace {

constexpr const char* keyName = "ANTHROPIC_API_KEY";
constexpr std::string_view keyPrefix = "ANTHROPIC_API_KEY=";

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
        if (key.empty())
            return std::nullopt;
        return std::string(key);
    }
    return std::nullopt;
}

std::optional<std::string> apiKey()
{
    if (auto key = Keys::value(keyName))
        return key;
    if (auto stored = Defaults::shared().string(keyName)) {
        std::string_view key = Text::trimmingWhitespaceAndNewlines(*stored);
        if (!key.empty())
            return std::string(key);
    }
    return keyFromSupportFile(AppPaths::configFolder() / ".env");
}

std::optional<std::string> providedKey()
{
    if (std::getenv("HAVRELLE_OFFLINE"))
        return std::nullopt;
    return apiKey();
}

}
