#include "platform/audio/AlsaAudioDevice.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/NullAudioDevice.h"
#include "platform/audio/Reverb.h"
#include "platform/audio/SoftLimit.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <vector>

namespace dioravel {
namespace {

// A source that plays a constant level on each side, counting the frames asked of it.
class Constant final : public StereoSource {
public:
    Constant(float left, float right)
        : m_left(left)
        , m_right(right)
    {
    }
    void render(float* left, float* right, int frames) override
    {
        std::fill(left, left + frames, m_left);
        std::fill(right, right + frames, m_right);
        pulled += frames;
    }
    float m_left, m_right;
    int pulled = 0;
};

TEST(Reverb, ImpulseRingsAfterThePreDelayAndDiesToExactZero)
{
    Reverb reverb(44100);
    std::vector<float> left(44100 * 12, 0), right(left.size(), 0);
    left[0] = 1;
    reverb.process(left.data(), right.data(), int(left.size()));
    EXPECT_FLOAT_EQ(left[0], 0.7f); // the dry part
    // Nothing of the hall before the pre-delay and the shortest comb have passed.
    EXPECT_TRUE(std::all_of(right.begin(), right.begin() + 882, [](float x) { return x == 0; }));
    float tail = 0;
    for (std::size_t i = 882 + 1433; i < 44100; ++i)
        tail = std::max(tail, std::abs(right[i]));
    EXPECT_GT(tail, 1e-4f); // the hall reaches the other side too
    // After the tail, silence is exact: no denormal dust left in the loops.
    EXPECT_TRUE(std::all_of(left.end() - 44100, left.end(), [](float x) { return x == 0; }));
    for (float x : left)
        ASSERT_TRUE(x == 0 || std::abs(x) > 1e-30f);
}

// The hall run one sample at a time through each filter in turn: what the reverb's blocks must
// give sample for sample.
class SampleBySampleHall {
public:
    explicit SampleBySampleHall(double rate)
    {
        auto scaled = [rate](int delay) { return std::size_t(std::max(1.0, std::round(delay * rate / 44100.0))); };
        pre[0].assign(scaled(882), 0);
        pre[1].assign(scaled(882), 0);
        const int combs[] = { 1433, 1601, 1753, 1867, 2053, 2251, 2399, 2617 };
        const int passes[] = { 605, 479, 373, 251 };
        for (int side = 0; side < 2; ++side) {
            for (int delay : combs)
                lines[side].push_back({ std::vector<float>(scaled(delay + 23 * side), 0), 0, 0, true });
            for (int delay : passes)
                lines[side].push_back({ std::vector<float>(scaled(delay + 23 * side), 0), 0, 0, false });
        }
    }

    void process(float* left, float* right, int frames)
    {
        auto flushed = [](float x) { return std::abs(x) < 1e-15f ? 0.0f : x; };
        for (int i = 0; i < frames; ++i) {
            float in[2] = { pre[0][at], pre[1][at] };
            pre[0][at] = left[i];
            pre[1][at] = right[i];
            at = (at + 1) % pre[0].size();
            float mono = (in[0] + in[1]) * 0.5f;
            float* out[2] = { left + i, right + i };
            for (int side = 0; side < 2; ++side) {
                float input = (0.7f * in[side] + 0.3f * mono) * 0.02f;
                float sum = 0;
                for (Line& line : lines[side]) {
                    float delayed = line.samples[line.at];
                    if (line.comb) {
                        line.store = flushed(delayed * (1 - 0.3f) + line.store * 0.3f);
                        line.samples[line.at] = input + line.store * 0.86f;
                        sum += delayed;
                    } else {
                        line.samples[line.at] = flushed(sum + delayed * 0.5f);
                        sum = delayed - sum * 0.5f;
                    }
                    line.at = (line.at + 1) % line.samples.size();
                }
                *out[side] = 0.7f * *out[side] + 0.3f * sum;
            }
        }
    }

private:
    struct Line {
        std::vector<float> samples;
        std::size_t at;
        float store;
        bool comb;
    };
    std::vector<float> pre[2];
    std::size_t at = 0;
    std::vector<Line> lines[2];
};

TEST(Reverb, BlocksGiveTheSamplesOfOneSampleAtATime)
{
    for (double rate : { 44100.0, 48000.0, 8000.0 }) {
        // Music-like noise, then silence for the tail to die in.
        std::vector<float> left(std::size_t(rate * 3), 0), right(left.size(), 0);
        std::uint32_t state = 12345;
        for (std::size_t i = 0; i < left.size() / 2; ++i) {
            state = state * 1664525u + 1013904223u;
            left[i] = float(int(state >> 8) % 2001 - 1000) / 1000.0f;
            right[i] = i % 3 == 0 ? 0.0f : left[i] * 0.5f;
        }
        std::vector<float> expectedLeft = left, expectedRight = right;
        SampleBySampleHall reference(rate);
        reference.process(expectedLeft.data(), expectedRight.data(), int(left.size()));
        // Requests of every size: one sample, a few, more than a block, a whole mixer's block.
        Reverb reverb(rate);
        const int sizes[] = { 1, 7, 250, 251, 252, 881, 882, 883, 1024, 4096, 3 };
        for (std::size_t at = 0, turn = 0; at < left.size(); ++turn) {
            int frames = int(std::min<std::size_t>(std::size_t(sizes[turn % std::size(sizes)]), left.size() - at));
            reverb.process(left.data() + at, right.data() + at, frames);
            at += std::size_t(frames);
        }
        for (std::size_t i = 0; i < left.size(); ++i) {
            ASSERT_EQ(left[i], expectedLeft[i]) << rate << " Hz, sample " << i;
            ASSERT_EQ(right[i], expectedRight[i]) << rate << " Hz, sample " << i;
        }
    }
}

TEST(AudioMixer, ReverbOnTheMusicOnlyThenTheVolume)
{
    Constant silent(0, 0), weather(0.25f, -0.5f);
    AudioMixer mixer(silent, weather, 44100);
    mixer.setVolume(0.5);
    std::vector<float> out(2 * 3000);
    mixer.mix(out.data(), 3000); // more than one block
    EXPECT_EQ(weather.pulled, 3000);
    for (std::size_t i = 0; i < out.size(); i += 2) {
        ASSERT_EQ(out[i], 0.125f);
        ASSERT_EQ(out[i + 1], -0.25f);
    }

    Constant music(0.5f, 0.5f), still(0, 0);
    AudioMixer wet(music, still, 44100);
    wet.mix(out.data(), 100);
    EXPECT_FLOAT_EQ(out[0], 0.35f); // the dry 70 % until the hall answers
}

// A source that sweeps from quiet to past the limiter's knee and back, and on over later calls.
class Sweep final : public StereoSource {
public:
    void render(float* left, float* right, int frames) override
    {
        for (int i = 0; i < frames; ++i, ++m_at) {
            left[i] = 1.3f * float(std::sin(0.01 * m_at));
            right[i] = -0.7f * float(std::cos(0.013 * m_at));
        }
    }
    int m_at = 0;
};

// At a steady level every sample is the limited sum times the gain, whether the mixer takes a
// group of them at once (all under the knee) or one at a time, across calls of any length.
TEST(AudioMixer, SteadyLevelGivesEachSampleItsLimitedSum)
{
    Constant silent(0, 0);
    Sweep weather, expected;
    AudioMixer mixer(silent, weather, 44100);
    mixer.setVolume(0.8);
    std::vector<float> out(2 * 1100), left(1100), right(1100);
    for (int frames : { 3, 517, 1100, 1, 64 }) {
        mixer.mix(out.data(), frames);
        expected.render(left.data(), right.data(), frames);
        for (std::size_t i = 0; i < std::size_t(frames); ++i) {
            ASSERT_EQ(out[2 * i], softLimit(left[i] * 0.8f)) << i << " of " << frames;
            ASSERT_EQ(out[2 * i + 1], softLimit(right[i] * 0.8f)) << i << " of " << frames;
        }
    }
}

// A new level is reached gradually, so that a mood's trim does not jump; the first one holds from
// the first sample, so that the first mood does not start at another loudness.
TEST(AudioMixer, LevelGlidesToItsNewValue)
{
    Constant silent(0, 0), weather(0.5f, -0.5f);
    AudioMixer mixer(silent, weather, 1000); // a thousand frames a second: a glide of 5000 frames
    mixer.setLevel(0.5);
    std::vector<float> out(2 * 10000);
    mixer.mix(out.data(), 10);
    EXPECT_EQ(out[0], 0.25f);
    EXPECT_EQ(out[19], -0.25f);

    mixer.setLevel(1.5);
    mixer.mix(out.data(), 10000);
    struct Case {
        std::size_t frame;
        float level;
    };
    const Case cases[] = { { 0, 0.5002f }, { 2499, 1.0f }, { 4999, 1.5f }, { 9999, 1.5f } };
    for (const Case& c : cases) {
        EXPECT_NEAR(out[2 * c.frame], softLimit(0.5f * c.level), 1e-4) << c.frame;
        EXPECT_NEAR(out[2 * c.frame + 1], -softLimit(0.5f * c.level), 1e-4) << c.frame;
    }
}

TEST(SoftLimit, LeavesTheQuietAloneAndKeepsTheLoudBelowFullScale)
{
    for (float x : { 0.0f, 0.3f, -0.5f, 0.9f, -0.9f })
        EXPECT_EQ(softLimit(x), x);
    float previous = 0.9f;
    for (float x : { 0.95f, 1.0f, 1.3f, 2.0f, 10.0f, 1e30f }) {
        float y = softLimit(x);
        EXPECT_GE(y, previous) << x;
        EXPECT_LT(y, 1.0f) << x;
        EXPECT_EQ(softLimit(-x), -y);
        previous = y;
    }
}

TEST(NullAudioDevice, PullsOnlyWhileRunning)
{
    Constant music(0, 0), weather(0.5f, 0.5f);
    AudioMixer mixer(music, weather, 44100);
    NullAudioDevice device;
    EXPECT_FALSE(device.resume());
    EXPECT_TRUE(device.pull(64).empty());
    ASSERT_TRUE(device.start(mixer));
    EXPECT_EQ(device.pull(64).size(), 128u);
    device.pause();
    EXPECT_FALSE(device.running());
    EXPECT_TRUE(device.pull(64).empty());
    ASSERT_TRUE(device.resume());
    device.pull(32);
    EXPECT_EQ(device.blocks().size(), 2u);
    EXPECT_EQ(weather.pulled, 96);
}

TEST(AlsaAudioDevice, NoDeviceIsAnErrorAndStaysOffStandardError)
{
    // A configuration without a "default" device, as on a machine without sound.
    test::TempFolder folder;
    std::ofstream(folder / "empty.conf") << "\n";
    test::ScopedEnv config("ALSA_CONFIG_PATH", (folder / "empty.conf").string());
    Constant music(0, 0), weather(0, 0);
    AudioMixer mixer(music, weather, 44100);
    AlsaAudioDevice device;
    ::testing::internal::CaptureStderr();
    Result<void> started = device.start(mixer);
    std::string said = ::testing::internal::GetCapturedStderr();
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error().message.rfind("ALSA \"default\": ", 0), 0u) << started.error().message;
    EXPECT_EQ(said, "");
    EXPECT_FALSE(device.running());
    EXPECT_FALSE(device.resume());
}

}
}
