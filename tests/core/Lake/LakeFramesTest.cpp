/*
 * Renders the lake for 240 frames by day and at dusk and compares the pixels in two ways. One
 * renderer draws every frame into a kept buffer, while at every thirtieth frame a new renderer
 * draws the same scene whole into a second buffer. Both buffers must match, and the hash of the
 * whole one must match its pinned value. This needs a fixed hour, fixed frame times and a seeded
 * random source, and the order of random draws is part of the result.
 */
#include "core/Lake/LakeArt.h"
#include "core/Lake/LakeScene.h"
#include "platform/runloop/RandomSource.h"
#include "platform/stage/Renderer.h"
#include "tests/support/Fnv1a.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <vector>

using namespace dioravel;

namespace {

// One seeded engine serves all three kinds of draw, so an added, dropped or reordered draw shifts
// each later one and changes the pinned hashes. The standard fixes the engine's sequence but not
// the distributions' results, so the hashes also depend on the standard library.
class LakeFrameRandom final : public RandomSource {
public:
    double uniform(double low, double high) override
    {
        // An empty or reversed range gives low and uses up no draw, as the standard distributions
        // need low not to be above high.
        return high > low ? std::uniform_real_distribution<double>(low, high)(m_engine) : low;
    }
    std::int64_t uniformInt(std::int64_t low, std::int64_t high) override
    {
        return high > low ? std::uniform_int_distribution<std::int64_t>(low, high)(m_engine) : low;
    }
    bool coin() override { return uniformInt(0, 1) == 1; }

private:
    std::mt19937_64 m_engine { 20261213 };
};

struct LakeFrameCase {
    const char* name;
    double hour;
    double night;
    // One hash per checked frame: 240 / 30 = 8, where entry i belongs to frame (i + 1) * 30.
    std::vector<std::uint64_t> pinned;
};

// The lake with the repository's pictures at 1440 x 900, frame after frame at 30 a second into a
// buffer that keeps the last one, the line going out for two seconds and coming back: the pixels
// are pinned, so that drawing them with less work changes none, and a frame drawn on the kept
// buffer is what drawing it whole gives (the painting is scaled, where the sway's rows round).
TEST(LakeFrames, PinnedAndEqualToWholeFrames)
{
    constexpr int width = 1440, height = 900;
    constexpr int frames = 240;
    constexpr int checkEvery = 30;
    // Half open: the line is out for frames 150 to 209. Of the checked frames, 150 and 180 show it
    // out and 210 is the first with it back.
    constexpr int lineOutFrom = 150, lineOutUntil = 210;
    const LakeFrameCase cases[] = {
        { "day", 13, 0,
            { 0x2be53af62cd049ee, 0x552d6184547a899f, 0xcc531b25a666bb6e, 0xe1d86b5705283bd7,
                0x17044ec0f6ad3ff4, 0x35ffbaaa8397795c, 0xf8b77851a7d0e087, 0xced97cdbfeae1a8e } },
        { "dusk", 18.5, 0.6,
            { 0xd7a22aba4899fb4f, 0x19bd600160899c41, 0xa6e79cf3f58645a5, 0xc1a3f63534f81d90,
                0x68bdc1766042689f, 0x6b2c6e8a3613abe6, 0x2aa4d491a9ae23be, 0x6a7b08612c6e51f5 } },
    };
    LakeArt art({ std::filesystem::path(DIORAVEL_SOURCE_DIR) / "Lake" });
    ASSERT_NE(art.painting(), nullptr);
    for (const LakeFrameCase& shown : cases) {
        // Made anew for each case, so dusk starts from the same seed as day and does not depend on
        // how much day drew.
        LakeFrameRandom random;
        LakeSceneSettings settings;
        settings.art = &art;
        settings.clock = std::make_shared<FixedSkyClock>(shown.hour);
        settings.random = &random;
        settings.ambience.density = [] { return 1.0; };
        settings.ambience.night = [night = shown.night] { return night; };
        auto scene = std::make_shared<LakeScene>(Size { width, height }, std::move(settings));
        std::vector<std::uint8_t> kept(std::size_t(width) * height * 4);
        std::vector<std::uint8_t> whole(kept.size());
        DeviceBuffer keptTarget { kept.data(), width, height, std::size_t(width) * 4, PixelOrder::bgra, true };
        DeviceBuffer wholeTarget { whole.data(), width, height, std::size_t(width) * 4, PixelOrder::bgra, false };
        Renderer incremental;
        std::vector<std::uint64_t> seen;
        for (int frame = 1; frame <= frames; ++frame) {
            // Set before the step, so that the frame drawn below already shows the change.
            scene->lineOut = frame >= lineOutFrom && frame < lineOutUntil;
            scene->step(1 + frame / 30.0);
            // Drawn on unchecked frames too, since the kept buffer must hold the frame just before
            // the next one.
            ASSERT_TRUE(incremental.render(*scene, keptTarget, 1).ok());
            if (frame % checkEvery != 0)
                continue;
            Renderer fresh;
            ASSERT_TRUE(fresh.render(*scene, wholeTarget, 1).ok());
            EXPECT_TRUE(kept == whole) << shown.name << ", frame " << frame;
            seen.push_back(test::fnv1a(whole));
        }
        ASSERT_EQ(seen.size(), shown.pinned.size());
        for (std::size_t i = 0; i < seen.size(); ++i) {
            EXPECT_EQ(seen[i], shown.pinned[i]) << shown.name << ", frame " << (i + 1) * checkEvery << ": 0x" << std::hex << seen[i];
        }
    }
}

}
