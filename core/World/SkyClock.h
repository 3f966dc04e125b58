#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace dioravel {

// Sunrise and sunset as hours of the local day.
struct SunTimes {
    double rise = 6.5;
    double set = 18.5;
};

// How dark and how warm the light is at an hour, each 0...1.
struct SkyLight {
    double night = 0;
    double warm = 0;
};

// The time of day that every world's sky follows: the side view and the top-down worlds ask the
// same clock.
class SkyClock {
public:
    virtual ~SkyClock() = default;
    // The hour of the day, 0 up to 24.
    virtual double hourNow() const = 0;
    virtual SunTimes sunTimesToday() const = 0;
    // Seconds since 1970-01-01 00:00 UTC: the date the moon's phase is counted from.
    virtual double secondsSince1970() const = 0;

    // The hour folded into the day, 0 up to 24: the side view, whose minutes of the day run from 0
    // to 1440, reads this one.
    double hourOfDay() const { return wrapHour(hourNow()); }

    // Pure rules of the shared sky.
    static SkyLight light(double hour, SunTimes sun);
    // dayOfYear counts from 1 on the first of January.
    static SunTimes sunTimes(int dayOfYear);
    // Into 0 up to 24.
    static double wrapHour(double hour);
    // The remainder of an hour by 24, keeping its sign: 25 gives 1, -3 stays -3.
    static double foldHour(double hour);
    // An hour written in an environment variable: the whole value one finite number, read the same
    // in every locale; none when unset, empty, led by white space or followed by anything.
    static std::optional<double> hourFromText(const char* text);
    // The hour a world's time-of-day word stands for ("dawn", "day", "golden", "dusk", "night",
    // in any case); none for any other word.
    static std::optional<double> pinnedHour(std::string_view word, SunTimes sun);
};

// The local clock, unless an hour pins it: first HAVRELLE_SKY_HOUR, then the --clock hour given
// here, then the time word of the world being shown, then HAVRELLE_CLOCK_HOUR, then 13:00 when
// the sky does not follow the clock. An hour that is not a finite number counts as none (a set
// variable that holds none prints a line, once a run for each value); the two pinning hours and
// HAVRELLE_CLOCK_HOUR are folded by foldHour. Every world kind reads the hour
// through this one clock, so the order of its sources is kept here only.
class LocalSkyClock final : public SkyClock {
public:
    // followsClock is asked at every hour (empty: always follows).
    explicit LocalSkyClock(std::optional<double> clockFlagHour = std::nullopt, std::function<bool()> followsClock = {});

    // The hour that wins over everything: HAVRELLE_SKY_HOUR, else the --clock hour.
    static std::optional<double> debugHour(std::optional<double> clockFlagHour);

    double hourNow() const override;
    SunTimes sunTimesToday() const override;
    double secondsSince1970() const override;

    // Scenes set the time word of the world they open, and clear it for one without.
    void pinTime(std::optional<std::string> word) { m_pinnedTime = std::move(word); }

private:
    std::optional<double> m_debugHour;
    std::optional<double> m_clockOverride;
    std::optional<std::string> m_pinnedTime;
    std::function<bool()> m_followsClock;
};

// One hour, one pair of sun times and one date: for tests, renders and benchmarks.
class FixedSkyClock final : public SkyClock {
public:
    explicit FixedSkyClock(double hour, SunTimes sun = {}, double secondsSince1970 = 0)
        : m_hour(wrapHour(hour))
        , m_sun(sun)
        , m_seconds(secondsSince1970)
    {
    }

    double hourNow() const override { return m_hour; }
    SunTimes sunTimesToday() const override { return m_sun; }
    double secondsSince1970() const override { return m_seconds; }

private:
    double m_hour;
    SunTimes m_sun;
    double m_seconds;
};

}
