#pragma once

#include <filesystem>
#include <optional>
#include <string>

// The key of the hosted model service ("ANTHROPIC_API_KEY").
namespace dioravel::VoiceMood {

// From Keys::value(), else the user default of that name, else the first
// "ANTHROPIC_API_KEY=" line of the ".env" file in the settings folder ($XDG_CONFIG_HOME/dioravel).
std::optional<std::string> apiKey();

// The key the program hands its hosted-model clients: none at all while HAVRELLE_OFFLINE is set,
// so that offline really means no requests; else apiKey().
std::optional<std::string> providedKey();

// The settings folder's ".env" reader: the first line that, trimmed and without a leading "export ",
// begins with "ANTHROPIC_API_KEY=" decides.
std::optional<std::string> keyFromSupportFile(const std::filesystem::path& file);

}
