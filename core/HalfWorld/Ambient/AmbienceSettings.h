#pragma once

#include <functional>
#include <memory>
#include <string_view>

namespace dioravel {
class Clock;
class Defaults;
}

// How much ambient life the top-down worlds show, 0...1. Nothing in the program writes the
// setting; it is read again while a world runs, so a change takes effect within seconds.
namespace dioravel::AmbienceSettings {

inline constexpr std::string_view densityKey = "havrelle.ambienceDensity";
inline constexpr const char* densityVariable = "HAVRELLE_AMBIENCE_DENSITY";
inline constexpr double defaultDensity = 0.6;

// The environment's text when its whole value is one finite number, else the defaults value when
// it is a finite number, else 0.6; clamped to 0...1. environment is null when the variable is unset.
double density(const char* environment, const Defaults& defaults);
// From this process's environment and the shared defaults store.
double density();

// A world asks for the density on every frame, and each reading looks at the settings file: a
// reading is kept this many seconds.
inline constexpr double densityReadSeconds = 1;
// `read` asked again only once densityReadSeconds of the clock have passed since it last was.
std::function<double()> paced(std::function<double()> read, std::shared_ptr<const Clock> clock);
// density() paced by the system's monotonic clock.
std::function<double()> pacedDensity();

}
