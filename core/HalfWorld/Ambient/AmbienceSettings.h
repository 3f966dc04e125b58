#pragma once

#include <string_view>

namespace dioravel {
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

}
