/*
 * Samples the system random source to check its bounds, its spread and the extreme ranges of its
 * integer draws, then checks that a scripted source ends the process when the code draws something
 * its script does not hold. Real draws cannot be predicted, so the first test asserts only ranges
 * and loose counts. The second runs each wrong draw in a death test and matches the message.
 */
#include "platform/runloop/RandomSource.h"
#include "platform/base/Log.h"
#include "tests/support/ScriptedRandom.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <memory>
#include <set>

using namespace dioravel;

TEST(RandomSource, SystemDrawsStayInTheirRanges)
{
    std::unique_ptr<RandomSource> system = RandomSource::makeSystem();
    RandomSource& random = *system;
    std::set<std::int64_t> dice;
    int heads = 0;
    for (int i = 0; i < 2000; ++i) {
        double u = random.uniform(-1.5, 2.5);
        ASSERT_TRUE(u >= -1.5 && u < 2.5) << u;
        std::int64_t die = random.uniformInt(1, 6);
        ASSERT_TRUE(die >= 1 && die <= 6) << die;
        dice.insert(die);
        heads += random.coin();
    }
    EXPECT_EQ(dice.size(), 6u);
    // A fair coin gives about 1000 heads in 2000 throws with a standard deviation near 22, so both
    // bounds lie almost nine deviations away.
    EXPECT_GT(heads, 800);
    EXPECT_LT(heads, 1200);

    constexpr auto lowest = std::numeric_limits<std::int64_t>::min();
    constexpr auto highest = std::numeric_limits<std::int64_t>::max();
    struct Case {
        std::int64_t low;
        std::int64_t high;
    };
    // The full range holds 2^64 values, so a 64-bit high - low + 1 would wrap to zero here.
    for (Case test : { Case { lowest, highest }, Case { lowest, lowest + 1 }, Case { highest - 1, highest }, Case { -3, -3 } }) {
        std::int64_t value = random.uniformInt(test.low, test.high);
        EXPECT_TRUE(value >= test.low && value <= test.high);
    }
    // An empty or reversed range gives its low end.
    EXPECT_EQ(random.uniform(3, 3), 3);
    EXPECT_EQ(random.uniform(3, 1), 3);
    EXPECT_EQ(random.uniformInt(9, 2), 9);
    // Rounding near a wide range's top never reaches it.
    EXPECT_LT(random.uniform(0, 1e308), 1e308);
}

TEST(ScriptedRandomDeath, FailsLoudlyWhenTheCodeDrawsOtherThanScripted)
{
    // The message goes through the log; here it is sent to standard error for the death test.
    auto drawAfter = [](ScriptedRandom script, auto draw) {
        // A string_view need not end in a null byte, so its length goes along as the precision.
        Log::setSink([](std::string_view text) { std::fprintf(stderr, "%.*s\n", int(text.size()), text.data()); });
        draw(script);
    };
    EXPECT_DEATH(drawAfter(ScriptedRandom {}, [](ScriptedRandom& s) { s.coin(); }),
        "ScriptedRandom: draw 1: coin\\(\\) asked after the script ran out");
    EXPECT_DEATH(drawAfter(ScriptedRandom {}.uniformGives(0.5), [](ScriptedRandom& s) { s.uniformInt(0, 3); }),
        "draw 1: uniformInt\\(0, 3\\) asked, but the script holds a uniform draw");
    // The coin draw matches the script and passes, so the failure is reported for draw 2.
    EXPECT_DEATH(drawAfter(ScriptedRandom {}.coinGives(true).uniformGives(2.0), [](ScriptedRandom& s) { s.coin(); s.uniform(0, 1); }),
        "draw 2: uniform\\(0, 1\\) cannot give 2");
    EXPECT_DEATH(drawAfter(ScriptedRandom {}.uniformIntGives(7), [](ScriptedRandom& s) { s.uniformInt(0, 6); }),
        "uniformInt\\(0, 6\\) cannot give 7");
}
