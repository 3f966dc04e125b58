#include "platform/audio/PacedPlayer.h"
#include "platform/audio/AlsaAudioDevice.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/PlaybackPace.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <fstream>
#include <thread>

namespace dioravel {
namespace {

using Clock = PlaybackPace::Clock;
using std::chrono::milliseconds;

constexpr int rate = 44100;

// Silence, counting the frames the player mixed (read from the test's thread).
class CountedSilence final : public StereoSource {
public:
    void render(float* left, float* right, int frames) override
    {
        std::fill(left, left + frames, 0.0f);
        std::fill(right, right + frames, 0.0f);
        mixed.fetch_add(frames);
    }
    std::atomic<long> mixed { 0 };
};

// An output that never holds the writer back: all its room is free at once, always, as with
// ALSA's null device or a file.
class TakesEverything final : public PcmOutput {
public:
    TakesEverything(long buffer, long period)
        : m_buffer(buffer)
        , m_period(period)
    {
    }
    Result<void> open() override { return {}; }
    long bufferFrames() const override { return m_buffer; }
    long periodFrames() const override { return m_period; }
    void wait(int, int) override { }
    long room() override { return m_buffer; }
    long write(const float*, long frames) override
    {
        taken.fetch_add(frames);
        writes.fetch_add(1);
        return frames;
    }
    bool recover(long) override { return true; }
    void drop() override { }
    Result<void> prepare() override { return {}; }

    std::atomic<long> taken { 0 };
    std::atomic<long> writes { 0 };

private:
    long m_buffer, m_period;
};

double processSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// Waits (really: the player keeps to real time) until `frames` have gone out, at most 20 s.
template<typename Count>
double secondsUntil(Count count, long frames)
{
    auto start = Clock::now();
    while (count() < frames && Clock::now() - start < std::chrono::seconds(20))
        std::this_thread::sleep_for(milliseconds(5));
    return std::chrono::duration<double>(Clock::now() - start).count();
}

TEST(PlaybackPace, RunsAheadOfRealTimeByTheSlackOnly)
{
    const Clock::time_point t0 {};
    PlaybackPace pace(rate, 22050);
    pace.restart(t0);
    EXPECT_EQ(pace.allowed(t0), 22050); // a fresh start fills the buffer
    pace.wrote(22050);
    EXPECT_EQ(pace.allowed(t0), 0);
    EXPECT_DOUBLE_EQ(pace.ahead(t0), 0.5);

    struct Case {
        int ms;
        std::int64_t allowed;
        double ahead;
    };
    const Case cases[] = {
        { 100, 4410, 0.4 },
        { 250, 11025, 0.25 },
        { 500, 22050, 0 },
        { 2000, 88200, 0 }, // after a stall it may catch up, but no further than the slack
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pace.allowed(t0 + milliseconds(c.ms)), c.allowed) << c.ms << " ms";
        EXPECT_NEAR(pace.ahead(t0 + milliseconds(c.ms)), c.ahead, 1e-9) << c.ms << " ms";
    }
    EXPECT_EQ(pace.untilAllowed(t0, 11025), milliseconds(250));
    EXPECT_EQ(pace.untilAllowed(t0 + milliseconds(300), 11025), Clock::duration::zero());
}

TEST(PlaybackPace, FollowsTheOutputsOwnClock)
{
    const Clock::time_point t0 {};
    PlaybackPace pace(rate, 22050);
    pace.restart(t0);
    pace.wrote(22050);
    // An output whose clock runs fast has played more than ours says by now: the player may
    // write what it has room for, and the wait it shows is what it holds.
    pace.follow(t0 + milliseconds(200), 11025);
    EXPECT_EQ(pace.allowed(t0 + milliseconds(200)), 11025);
    EXPECT_DOUBLE_EQ(pace.ahead(t0 + milliseconds(200)), 0.25);
    // A slow one holds more: less may be written.
    pace.follow(t0 + milliseconds(300), 20000);
    EXPECT_EQ(pace.allowed(t0 + milliseconds(300)), 2050);
    // After an underrun nothing waits any more.
    pace.restart(t0 + milliseconds(900));
    EXPECT_EQ(pace.allowed(t0 + milliseconds(900)), 22050);
    EXPECT_EQ(pace.ahead(t0 + milliseconds(900)), 0);
}

// Into an output that takes everything at once, the player still plays in real time: it never
// gets further ahead than the output's buffer, and spends its time asleep rather than mixing.
TEST(PacedPlayer, KeepsToRealTimeOnAnOutputThatNeverWaits)
{
    auto made = std::make_unique<TakesEverything>(rate / 5, rate / 10);
    TakesEverything& output = *made;
    CountedSilence music, weather;
    AudioMixer mixer(music, weather, rate);
    PacedPlayer player(std::move(made), rate);

    const double cpuBefore = processSeconds();
    const auto start = Clock::now();
    ASSERT_TRUE(player.start(mixer));
    const double took = secondsUntil([&] { return output.taken.load(); }, long(1.2 * rate));
    const long taken = output.taken.load();
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = processSeconds() - cpuBefore;
    EXPECT_GT(player.latency(), 0.0);
    EXPECT_LE(player.latency(), 0.2 + 1e-3);
    player.pause();

    ASSERT_GE(taken, long(1.2 * rate)) << "the player stalled";
    EXPECT_GE(took, 0.95); // 1.2 s of sound less the 0.2 s buffer it may run ahead
    EXPECT_LE(double(taken), elapsed * rate + rate / 5 + 1);
    EXPECT_EQ(music.mixed.load(), taken);
    EXPECT_LT(cpu, 0.25 * elapsed) << cpu << " s of CPU in " << elapsed << " s";
}

// A sound server wakes for every write it gets: the player writes what fits in one go, a period
// or more, not a mixer block at a time.
TEST(PacedPlayer, WritesAPeriodOrMoreAtOnce)
{
    const long period = 4 * AudioMixer::maxBlock + 100;
    auto made = std::make_unique<TakesEverything>(2 * period, period);
    TakesEverything& output = *made;
    CountedSilence music, weather;
    AudioMixer mixer(music, weather, rate);
    PacedPlayer player(std::move(made), rate);
    ASSERT_TRUE(player.start(mixer));
    secondsUntil([&] { return output.taken.load(); }, 4 * period);
    player.pause();

    ASSERT_GE(output.taken.load(), 4 * period) << "the player stalled";
    EXPECT_LE(output.writes.load() * period, output.taken.load());
    EXPECT_EQ(music.mixed.load(), output.taken.load());
}

TEST(PacedPlayer, PausesAtOnceWhileWaitingForRoom)
{
    auto made = std::make_unique<TakesEverything>(4 * rate, 2 * rate); // a 2 s wait between writes
    TakesEverything& output = *made;
    CountedSilence music, weather;
    AudioMixer mixer(music, weather, rate);
    PacedPlayer player(std::move(made), rate);
    ASSERT_TRUE(player.start(mixer));
    secondsUntil([&] { return output.taken.load(); }, 4 * rate);

    const auto before = Clock::now();
    player.pause();
    EXPECT_LT(Clock::now() - before, milliseconds(1000));
    EXPECT_FALSE(player.running());
    EXPECT_EQ(output.taken.load(), 4 * rate);

    ASSERT_TRUE(player.resume());
    EXPECT_TRUE(player.running());
    secondsUntil([&] { return output.taken.load(); }, 5 * rate);
    EXPECT_GE(output.taken.load(), 5 * rate);
}

// ALSA's null device takes sound as fast as it is written; played through it (the configuration a
// user's ~/.asoundrc may hold), the soundtrack must keep to real time as on a card.
TEST(AlsaAudioDevice, KeepsToRealTimeOnTheNullDevice)
{
    test::TempFolder home;
    std::ofstream(home / ".asoundrc") << "pcm.!default { type plug slave.pcm \"null\" }\n";
    test::ScopedEnv homeVariable("HOME", home.path().string());
    test::ScopedEnv config("ALSA_CONFIG_PATH", nullptr);
    CountedSilence music, weather;
    AudioMixer mixer(music, weather, rate);
    AlsaAudioDevice device(rate);

    const double cpuBefore = processSeconds();
    const auto start = Clock::now();
    Result<void> started = device.start(mixer);
    if (!started)
        GTEST_SKIP() << "no ALSA null device here: " << started.error().message;
    const double sound = 1.5;
    const double buffered = AlsaPcm::bufferMicroseconds / 1e6;
    const double took = secondsUntil([&] { return music.mixed.load(); }, long(sound * rate));
    const long mixed = music.mixed.load();
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = processSeconds() - cpuBefore;
    device.pause();

    ASSERT_GE(mixed, long(sound * rate)) << "the player stalled";
    EXPECT_GE(took, sound - buffered - 0.05); // less what the buffer holds
    EXPECT_LE(double(mixed), (elapsed + buffered + 0.05) * rate);
    EXPECT_LT(cpu, 0.25 * elapsed) << cpu << " s of CPU in " << elapsed << " s";
}

}
}
