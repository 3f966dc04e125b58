#include "core/HalfWorld/Ambient/AmbienceSettings.h"

#include "core/Primitives/WholeNumber.h"
#include "platform/files/Defaults.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace dioravel::AmbienceSettings {

double density(const char* environment, const Defaults& defaults)
{
    std::optional<double> chosen = wholeNumber(environment);
    if (!chosen) {
        std::optional<nlohmann::json> stored = defaults.value(densityKey);
        if (stored && stored->is_number() && std::isfinite(stored->get<double>()))
            chosen = stored->get<double>();
    }
    return std::clamp(chosen.value_or(defaultDensity), 0.0, 1.0);
}

double density()
{
    return density(std::getenv(densityVariable), Defaults::shared());
}

}
