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

class LakeFrameRandom final : public RandomSource {
public:
    double uniform(double low, double high) override
    {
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
    constexpr int lineOutFrom = 150, lineOutUntil = 210;
    const LakeFrameCase cases[] = {
        { "day", 13, 0,
            {
                0x69f719a6b01bc15d, 0x4a63448920d93073, 0x2e7c1fde84ddc0a, 0x4584e7ad2dacb625,
                0x158264193ba26e8b, 0x671fd2cf61de7f97, 0xe7e5522d5738b070, 0x67cca7d2a77da197 } },
        { "dusk", 18.5, 0.6,
            {
                0x1a998210a92fd950, 0x24dc2c38e289221e, 0x9e98a50f49bcd604, 0x50212b3952bc49c1,
                0x53aee71580a03b0a, 0x641dc93a506c1568, 0x5e81314150ea000a, 0x8aa0936b22ea1444 } },
    };
    LakeArt art({ std::filesystem::path(DIORAVEL_SOURCE_DIR) / "Lake" });
    ASSERT_NE(art.painting(), nullptr);
    for (const LakeFrameCase& shown : cases) {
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
            scene->lineOut = frame >= lineOutFrom && frame < lineOutUntil;
            scene->step(1 + frame / 30.0);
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
