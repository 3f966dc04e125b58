/*
 * Answers both switches through one rule and keeps nothing between calls.
 */
#include "core/World/SkyDefaults.h"

#include "platform/files/Defaults.h"

#include <nlohmann/json.hpp>

namespace dioravel::SkyDefaults {

bool switchOn(const Defaults& defaults, std::string_view key)
{
    std::optional<nlohmann::json> value
        = defaults.value(
            key, [](const nlohmann::json& stored) { return stored.is_boolean(); }, "not true or false", "true");
    // No value counts as on. The Boolean check above matters here, since get<bool>() throws on
    // another JSON type.
    return !value || value->get<bool>();
}

bool isEnabled(const Defaults& defaults) { return switchOn(defaults, enabledKey); }

bool followsClock(const Defaults& defaults) { return switchOn(defaults, followsClockKey); }

}
