#pragma once

#include <optional>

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

// The time of day that every world's sky follows. The top-down worlds' shared sky will own the
// real one; the side view reads only these two answers.
class SkyClock {
public:
    virtual ~SkyClock() = default;
    // The hour of the day, 0 up to 24.
    virtual double hourNow() const = 0;
    virtual SunTimes sunTimesToday() const = 0;

    // Pure rules of the shared sky.
    static SkyLight light(double hour, SunTimes sun);
    // dayOfYear counts from 1 on the first of January.
    static SunTimes sunTimes(int dayOfYear);
    // Into 0 up to 24.
    static double wrapHour(double hour);
};

// The local clock, unless an hour pins it: first HAVRELLE_SKY_HOUR, then the --clock hour given
// here, then HAVRELLE_CLOCK_HOUR.
class LocalSkyClock final : public SkyClock {
public:
    explicit LocalSkyClock(std::optional<double> clockFlagHour = std::nullopt);

    double hourNow() const override;
    SunTimes sunTimesToday() const override;

private:
    std::optional<double> m_fixedHour;
};

// One hour and one pair of sun times whatever the date: for tests, renders and benchmarks.
class FixedSkyClock final : public SkyClock {
public:
    explicit FixedSkyClock(double hour, SunTimes sun = {}) : m_hour(wrapHour(hour)), m_sun(sun) { }

    double hourNow() const override { return m_hour; }
    SunTimes sunTimesToday() const override { return m_sun; }

private:
    double m_hour;
    SunTimes m_sun;
};

}
