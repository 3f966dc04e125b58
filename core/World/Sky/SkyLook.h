#pragma once

#include "core/World/ChatMood.h"
#include "core/World/SkyClock.h"
#include "platform/stage/Color.h"
#include "platform/stage/Geometry.h"

#include <optional>

namespace dioravel {

// The weather of the sky, each 0...1: grey (fewer bodies and stars, more clouds), storm darkness
// (which also hurries the clouds), washed-out light, and fog banks.
struct SkyConditions {
    double overcast = 0;
    double dark = 0;
    double pale = 0;
    double fog = 0;

    // The weather a chat mood asks of the sky.
    static SkyConditions of(ChatMood mood);
    // A frame's step toward target: the remaining distance times min(dt / 3, 1).
    SkyConditions easedToward(const SkyConditions& target, double dt) const;

    friend bool operator==(const SkyConditions&, const SkyConditions&) = default;
};

// How the sky looks at an hour under its conditions: pure rules, worked out on the sky's tick.
namespace SkyLook {

// Fraction of the day arc the sun has run (0 at sunrise, 1 at sunset), and of the night arc the
// moon has run (0 at sunset, 1 at the next sunrise). A body shows within -0.05 ... 1.05.
double sunArc(double hour, SunTimes sun);
double moonArc(double hour, SunTimes sun);
bool onArc(double t);
// How much sunlight falls, 0 ... 1: none while the sun is down, rising with its height to full
// once it stands at half its noon height, so that light shafts and glints fade out toward sunset
// and stay away all night.
double sunlight(double hour, SunTimes sun);
// The point of an arc fraction in the band, snapped to whole art pixels: low at the ends, highest
// (0.84 of the band) at the middle.
Point arcPoint(double t, Rect band, double pixel);

double sunAlpha(double overcast);
double moonAlpha(double night, double overcast);
// The star field and the twinkles; they hide below 0.01.
double starAlpha(double night, double overcast);
inline constexpr double starsShownFrom = 0.01;
// The moon shows from this darkness on.
inline constexpr double moonShownFrom = 0.05;

// Fraction of the synodic month since a new moon, 0 ..< 1, and its eighth (0 new, 4 full).
double moonPhase(double secondsSince1970);
int moonPhaseIndex(double phase);

// The colour of procedural clouds (timed: reddened at sunrise and sunset, blued at night) and of
// a world's own cloud art (not timed); both greyed by weather, by cloudGreying.
Color cloudColour(bool timed, double night, double warm, const SkyConditions& conditions);
double cloudGreying(const SkyConditions& conditions);
// Which of a world's own cloud pictures shows: 0 day, 1 dusk or dawn, 2 night.
int cloudPhase(double night, double warm);
// The multiply tint over the whole view; none when every channel is within 0.005 of white.
std::optional<Color> tint(double night, double warm, const SkyConditions& conditions, double strength);
// The pale veil; hidden below 0.005.
double veilAlpha(double night, double pale);
inline constexpr double veilShownFrom = 0.005;
// The cloud shadows on the ground; hidden below 0.01.
double shadowAlpha(double night, double overcast);
inline constexpr double shadowsShownFrom = 0.01;

// How many drifting sprites of a size (art pixels, shown at twice the art pixel) cover a share of
// the world: `least` without a world, never more than 32.
int driftCount(std::optional<Rect> world, double pixel, Size size, double share, int least);

}

}
