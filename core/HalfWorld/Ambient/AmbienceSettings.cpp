/*
 * Settles the density from the environment, then the defaults store, then a constant, and wraps
 * such a reading in a function cheap enough to call on every frame.
 */
#include "core/HalfWorld/Ambient/AmbienceSettings.h"

#include "core/Primitives/WholeNumber.h"
#include "platform/base/RunConfig.h"
#include "platform/files/Defaults.h"
#include "platform/runloop/RealClock.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <utility>

namespace dioravel::AmbienceSettings {

double density(const char* environment, const Defaults& defaults)
{
    // A number here ends the search even when out of range: 3 becomes 1 and the store is not
    // asked.
    std::optional<double> chosen = wholeNumber(environment);
    if (!chosen) {
        std::optional<nlohmann::json> stored = defaults.value(
            densityKey, [](const nlohmann::json& value) { return value.is_number(); }, "not a number", "0.6");
        if (stored && std::isfinite(stored->get<double>()))
            chosen = stored->get<double>();
    }
    return std::clamp(chosen.value_or(defaultDensity), 0.0, 1.0);
}

double density()
{
    return density(RunConfig::current().ambienceDensity ? RunConfig::current().ambienceDensity->c_str() : nullptr, Defaults::shared());
}

std::function<double()> paced(std::function<double()> read, std::shared_ptr<const Clock> clock)
{
    struct Reading {
        double value = 0;
        std::optional<double> readAt;
    };
    // The last reading lives inside the returned function, so a copy of it keeps its own from then
    // on, while the clock is shared.
    return [read = std::move(read), clock = std::move(clock), reading = Reading {}]() mutable {
        double now = clock->now();
        // The first call reads at once. After a reading at 10.0, a call at 10.9 reuses it and one
        // at 11.0 reads again; a clock that went back also causes a new reading, so an old value
        // cannot linger until it catches up.
        if (!reading.readAt || now < *reading.readAt || now - *reading.readAt >= densityReadSeconds) {
            reading.value = read();
            reading.readAt = now;
        }
        return reading.value;
    };
}

std::function<double()> pacedDensity()
{
    // The lambda picks the overload without arguments, which the bare name would leave ambiguous.
    return paced([] { return density(); }, std::make_shared<RealClock>());
}

}
