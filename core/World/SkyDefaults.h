#pragma once

#include <string_view>

namespace dioravel {
class Defaults;
}

// The two user defaults of the shared sky. Nothing in the program writes them; they are set from
// outside and read on every question, so a change takes effect at the next one.
namespace dioravel::SkyDefaults {

inline constexpr std::string_view enabledKey = "havrelle.skyEnabled";
inline constexpr std::string_view followsClockKey = "havrelle.skyFollowsClock";

// A switch that is on unless the key holds the Boolean false (a missing key, a number or a word
// leaves it on).
bool switchOn(const Defaults& defaults, std::string_view key);
// Whether scenes build the shared sky: true unless the key holds the Boolean false.
bool isEnabled(const Defaults& defaults);
// Whether the sky follows the real clock (else it stays at 13:00 when nothing pins the hour):
// true unless the key holds the Boolean false.
bool followsClock(const Defaults& defaults);

}
