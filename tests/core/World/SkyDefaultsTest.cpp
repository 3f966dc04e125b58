#include "core/World/SkyDefaults.h"
#include "core/World/AmbienceDial.h"
#include "core/World/SkyClock.h"

#include "platform/files/Defaults.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <optional>

namespace dioravel {
namespace {

// Only the Boolean false turns a sky switch (or the campus map's drift) off: a missing key, a number or a word leave it on.
TEST(SkyDefaults, OnUnlessTheBooleanFalse)
{
    struct Case {
        std::optional<nlohmann::json> stored;
        bool on;
    };
    const Case cases[] = {
        { std::nullopt, true },
        { true, true },
        { false, false },
        { 0, true },
        { "no", true },
        { nullptr, true },
    };
    test::TempFolder folder;
    Defaults defaults(folder / "defaults.json");
    for (std::string_view key : { SkyDefaults::enabledKey, SkyDefaults::followsClockKey, AmbienceDial::kestrowPanKey }) {
        for (const Case& c : cases) {
            if (c.stored)
                defaults.setValue(key, *c.stored);
            else
                defaults.remove(key);
            bool on = key == SkyDefaults::enabledKey  ? SkyDefaults::isEnabled(defaults)
                : key == SkyDefaults::followsClockKey ? SkyDefaults::followsClock(defaults)
                                                      : AmbienceDial::kestrowPan(defaults);
            EXPECT_EQ(on, c.on) << key << " " << (c.stored ? c.stored->dump() : "absent");
        }
    }
}

// A sky that does not follow the clock stays at 13:00 unless an hour pins it; the clock override
// and the world's time word still win.
TEST(SkyDefaults, AStillSkyShowsOneOClockUnlessPinned)
{
    struct Case {
        const char* clockHour;
        const char* pinned;
        double hour;
    };
    const Case cases[] = {
        { nullptr, nullptr, 13 },
        { "30", nullptr, 6 },
        { nullptr, "night", 23 },
    };
    test::ScopedEnv skyHour("HAVRELLE_SKY_HOUR", nullptr);
    for (const Case& c : cases) {
        test::ScopedEnv clockHour("HAVRELLE_CLOCK_HOUR", c.clockHour);
        LocalSkyClock clock(std::nullopt, [] { return false; });
        if (c.pinned)
            clock.pinTime(c.pinned);
        EXPECT_DOUBLE_EQ(clock.hourNow(), c.hour) << (c.clockHour ? c.clockHour : "-");
    }
}

}
}
