#include "core/HalfWorld/Scene/WholeDrift.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace dioravel;

// Up to the time `until` gives, every time shows the pixel shown now (a frame that skips the
// sums until then shows what it would have); a moment past it, the next pixel.
TEST(WholeDrift, ShowsItsPixelUntilTheEdgeOfIt)
{
    struct Case {
        const char* what;
        WholeDrift drift;
        double now;
    };
    const Case cases[] = {
        { "right", { 10.2, 7.3 }, 0.1 },
        { "left", { 10.2, -7.3 }, 0.1 },
        { "left of zero, moving right", { -3.7, 4.1 }, 0.05 },
        { "left of zero, moving left", { -3.2, -4.1 }, 0.3 },
        { "across zero", { -0.3, 2.5 }, 0 },
        { "starting on a half", { 2.5, 1 }, 0 },
        { "starting on a negative half", { -2.5, -1 }, 0 },
        { "slow", { 5.1, 1e-4 }, 3 },
        { "far out", { 14000.4, 9.5 }, 6.9 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const double shown = c.drift.at(c.now);
        const double until = c.drift.until(shown);
        ASSERT_GT(until, c.now);
        for (int k = 0; k <= 64; ++k)
            ASSERT_EQ(c.drift.at(c.now + (until - c.now) * k / 64), shown) << k;
        ASSERT_EQ(c.drift.at(std::nextafter(until, 0.0)), shown);
        // Short of the edge by a millionth of a pixel, not more.
        const double past = until + 2e-6 / std::abs(c.drift.velocity);
        EXPECT_EQ(c.drift.at(past), shown + (c.drift.velocity > 0 ? 1 : -1));
    }
}

TEST(WholeDrift, StandingStillShowsItsPixelForever)
{
    const WholeDrift still { 3.6, 0 };
    EXPECT_EQ(still.until(still.at(0)), std::numeric_limits<double>::infinity());
}
