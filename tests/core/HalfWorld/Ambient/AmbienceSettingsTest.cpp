#include "core/HalfWorld/Ambient/AmbienceSettings.h"
#include "platform/files/Defaults.h"
#include "platform/runloop/VirtualClock.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>

namespace dioravel {
namespace {

TEST(AmbienceSettings, EnvironmentThenDefaultsThenSixTenthsClamped)
{
    struct Case {
        const char* environment;
        nlohmann::json stored;
        double expected;
    };
    const Case cases[] = {
        { "0.3", 0.8, 0.3 }, // the environment wins
        { nullptr, 0.8, 0.8 },
        { nullptr, nullptr, 0.6 },
        { " 0.3", 0.8, 0.8 }, // a leading blank is no number
        { "0.3x", 0.8, 0.8 }, // nor is a trailing letter
        { "", 0.8, 0.8 },
        { "2", nullptr, 1 },
        { "-1", nullptr, 0 },
        { nullptr, 1.7, 1 },
        { nullptr, -0.5, 0 },
        // Not a finite number reads as absent, never as a count.
        { "nan", 0.8, 0.8 },
        { "inf", nullptr, 0.6 },
        { "-inf", 0.4, 0.4 },
        { nullptr, "0.9", 0.6 }, // a stored string
        { nullptr, true, 0.6 },
    };
    test::TempFolder folder;
    for (const Case& c : cases) {
        Defaults defaults(folder / "defaults.json");
        if (!c.stored.is_null())
            defaults.registerDefaults({ { std::string(AmbienceSettings::densityKey), c.stored } });
        EXPECT_DOUBLE_EQ(AmbienceSettings::density(c.environment, defaults), c.expected)
            << (c.environment ? c.environment : "(unset)") << " / " << c.stored.dump();
    }
}

// A paced reading asks again once a second has passed, never sooner: a changed setting shows
// within a second, and frames in between read nothing.
TEST(AmbienceSettings, PacedReadingAsksAgainOnlyAfterASecond)
{
    auto clock = std::make_shared<VirtualClock>(100);
    int reads = 0;
    double stored = 0.2;
    auto density = AmbienceSettings::paced(
        [&] {
            ++reads;
            return stored;
        },
        clock);
    struct Step {
        double at;
        double stored;
        double expected;
        int reads;
    };
    const Step steps[] = {
        { 100, 0.2, 0.2, 1 }, // the first frame reads
        { 100.5, 0.9, 0.2, 1 },
        { 100.999, 0.9, 0.2, 1 },
        { 101, 0.9, 0.9, 2 }, // a second on
        { 101.2, 0.4, 0.9, 2 },
        { 105, 0.4, 0.4, 3 }, // after a long pause, at once
    };
    for (const Step& step : steps) {
        clock->set(step.at);
        stored = step.stored;
        EXPECT_DOUBLE_EQ(density(), step.expected) << "at " << step.at;
        EXPECT_EQ(reads, step.reads) << "at " << step.at;
    }
}

}
}
