#include "core/Sound/DrawsAhead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace dioravel {
namespace {

// A reader held over many reads, made sure of before each run of up to mostBetween, reads the
// chain in turn across refills (a run of mostBetween from each place, after `lead` single reads,
// meets the point of refilling exactly), and hands back where the chain stands.
TEST(DrawsAhead, HeldReaderReadsTheChainInTurn)
{
    for (int run : { 1, 7, DrawsAhead::mostBetween }) {
        for (int lead = 0; lead < run; ++lead) {
            SoundRNG one { 0x2545F491 };
            DrawsAhead ahead { SoundRNG { 0x2545F491 } };
            DrawsAhead::Reader reader = ahead.reader();
            for (int read = 0; read < 4 * SoundRNG::sweep;) {
                const int count = read < lead ? 1 : run;
                ahead.ensure(reader);
                for (int k = 0; k < count; ++k, ++read)
                    ASSERT_EQ(reader.noise(), one.noise()) << "run " << run << " after " << lead << ", read " << read;
            }
            ahead.readTo(reader);
            EXPECT_EQ(ahead.state(), one.s) << run;
        }
    }
}

// noise() < noiseBelow(chance) exactly when next() < chance, for draws on either side of chances
// that fall on a draw, between two and past the last.
TEST(DrawsAhead, NoiseBelowSplitsTheDrawsAsNextDoes)
{
    constexpr double step = 0x1p-24; // one draw to the next
    for (double chance : { 0.0, step / 2, step, 3 * step, 2.5 * step, 70 * 0.6 / 44100, 0.5, 1 - step, 1.0, 2.0 }) {
        const double below = DrawsAhead::noiseBelow(chance);
        const double nearest = std::floor(std::min(chance, 1.0) / step);
        for (double k = std::max(0.0, nearest - 2); k <= std::min(nearest + 2, 0x1p24 - 1); ++k) {
            const double noise = 2 * (k * step) - 1;
            DrawsAhead::Reader reader { &noise, nullptr };
            EXPECT_EQ(noise < below, reader.next() < chance) << "chance " << chance << ", draw " << k;
        }
    }
}

}
}
