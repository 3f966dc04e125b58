/*
 * Works out the hour the sky shows and how dark and warm the light is at it. LocalSkyClock reads
 * its two environment hours once, when it is made; hourNow then goes down its sources in order of
 * rank and returns the first that gives an hour. The static rules keep no state: sunTimes turns a
 * day of the year into sunrise and sunset, and light and pinnedHour place an hour against those
 * two. Clocks share the mutex-guarded set of values already warned about.
 */
#include "core/World/SkyClock.h"

#include "core/Primitives/WholeNumber.h"
#include "platform/base/Log.h"
#include "platform/base/RunConfig.h"
#include "platform/text/Text.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <numbers>
#include <set>
#include <string>
#include <string_view>

namespace dioravel {

namespace {

// Light eases over 40 minutes centred on sunrise and on sunset.
constexpr double easeHalf = 1.0 / 3;
// The hour of a sky that does not follow the clock.
constexpr double stillHour = 13.0;

double smoothstep(double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// The longest piece of an unreadable value that a warning repeats.
constexpr std::size_t shownValueBytes = 64;

// The hour in the environment variable `name`, whose value is `setting`. A value that is set but no
// hour says so once a run for each value: every screen and every world makes its own clock.
std::optional<double> environmentHour(const char* name, const std::optional<std::string>& setting)
{
    const char* text = setting ? setting->c_str() : nullptr;
    std::optional<double> hour = SkyClock::hourFromText(text);
    if (hour || !text || !*text)
        return hour;
    static std::mutex mutex;
    static std::set<std::string> warned;
    // The shortened value is also the key, so two long values of one variable that agree in their
    // first 64 bytes warn once between them.
    std::string value(std::string_view(text).substr(0, shownValueBytes));
    {
        std::lock_guard lock(mutex);
        if (!warned.insert(std::string(name) + "=" + value).second)
            return hour;
    }
    Log::line(std::string(name) + " is \"" + value + "\", which is no hour (a number such as 19.5); the sky does not use it.");
    return hour;
}

std::tm localNow()
{
    std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    return local;
}

}

std::optional<double> SkyClock::hourFromText(const char* text)
{
    return wholeNumber(text);
}

double SkyClock::foldHour(double hour)
{
    return std::isfinite(hour) ? std::fmod(hour, 24.0) : 0;
}

double SkyClock::wrapHour(double hour)
{
    if (!std::isfinite(hour))
        return 0;
    double wrapped = std::fmod(hour, 24.0);
    return wrapped < 0 ? wrapped + 24 : wrapped;
}

SkyLight SkyClock::light(double hour, SunTimes sun)
{
    // The ramp is half done at sunrise itself, where night is 0.5; it reaches 0 twenty minutes
    // later, and sunset mirrors it.
    double night = 0;
    if (hour < sun.rise - easeHalf || hour > sun.set + easeHalf)
        night = 1;
    else if (hour < sun.rise + easeHalf)
        night = 1 - smoothstep((hour - (sun.rise - easeHalf)) / (2 * easeHalf));
    else if (hour > sun.set - easeHalf)
        night = smoothstep((hour - (sun.set - easeHalf)) / (2 * easeHalf));
    // Warmth falls with the square of the distance to the nearer of the two: 1 at sunset, 0.25
    // half an hour away, 0 from one hour on.
    double nearest = std::min(std::abs(hour - sun.set), std::abs(hour - sun.rise));
    double warm = std::max(0.0, 1 - nearest);
    return { night, warm * warm };
}

SunTimes SkyClock::sunTimes(int dayOfYear)
{
    // Half the day's length, which swings between 4.8 and 7.2 hours around 12:30. Day 80 has a
    // sine of 0, so half is 6 and the sun is up from 6.5 to 18.5.
    double half = (std::sin((dayOfYear - 80) * 2 * std::numbers::pi / 365.25) * 2.4 + 12) / 2;
    return { 12.5 - half, 12.5 + half };
}

std::optional<double> SkyClock::pinnedHour(std::string_view word, SunTimes sun)
{
    std::string lower = Text::lowercased(word);
    if (lower == "dawn")
        return sun.rise;
    if (lower == "day")
        return 13.0;
    if (lower == "golden")
        return sun.set - 0.75;
    if (lower == "dusk")
        return sun.set;
    if (lower == "night")
        return 23.0;
    return std::nullopt;
}

LocalSkyClock::LocalSkyClock(std::optional<double> clockFlagHour, std::function<bool()> followsClock)
    : m_debugHour(debugHour(clockFlagHour))
    , m_clockOverride(environmentHour("HAVRELLE_CLOCK_HOUR", RunConfig::current().clockHour))
    , m_followsClock(std::move(followsClock))
{
}

std::optional<double> LocalSkyClock::debugHour(std::optional<double> clockFlagHour)
{
    if (auto hour = environmentHour("HAVRELLE_SKY_HOUR", RunConfig::current().skyHour))
        return hour;
    if (clockFlagHour && std::isfinite(*clockFlagHour))
        return clockFlagHour;
    return std::nullopt;
}

double LocalSkyClock::hourNow() const
{
    if (m_debugHour)
        return foldHour(*m_debugHour);
    if (m_pinnedTime) {
        // A word that pinnedHour does not know does not end the search: the sources below still
        // get their turn.
        if (auto hour = pinnedHour(*m_pinnedTime, sunTimesToday()))
            return *hour;
    }
    if (m_clockOverride)
        return foldHour(*m_clockOverride);
    // Calling an empty std::function throws, so it is tested before it is asked.
    if (m_followsClock && !m_followsClock())
        return stillHour;
    std::tm local = localNow();
    return local.tm_hour + local.tm_min / 60.0 + local.tm_sec / 3600.0;
}

double LocalSkyClock::secondsSince1970() const
{
    return double(std::time(nullptr));
}

SunTimes LocalSkyClock::sunTimesToday() const
{
    // tm_yday counts from 0, sunTimes from 1. The real date is used even while the hour is pinned.
    return sunTimes(localNow().tm_yday + 1);
}

}
