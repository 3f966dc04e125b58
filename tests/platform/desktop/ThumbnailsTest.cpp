#include "platform/desktop/Thumbnails.h"
#include "platform/runloop/MainQueue.h"
#include "platform/runloop/VirtualClock.h"
#include "platform/runloop/WorkerPool.h"
#include "tests/platform/image/PngFixture.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <string>

using namespace dioravel;
using dioravel::test::TempFolder;
using dioravel::testing::writeFile;

namespace {

// Thumbnails of made-up pictures, side x side, their decoding counted. The pool has no threads:
// a picture is made at once when its turn comes, and arrives when the queue runs.
struct ThumbnailCache : ::testing::Test {
    VirtualClock clock { 10 };
    MainQueue queue { clock };
    WorkerPool pool { queue, 0 };
    TempFolder folder;
    std::vector<std::string> decoded;
    std::vector<std::string> arrived;

    std::unique_ptr<Thumbnails> make(std::size_t budget = Thumbnails::defaultBudget)
    {
        return std::make_unique<Thumbnails>(
            pool, [this](const std::string& name) { arrived.push_back(name); }, budget,
            [this](const std::filesystem::path& file, int side) -> Result<Image> {
                decoded.push_back(file.filename().string());
                return Image::blank(side, side);
            });
    }
    const Image* get(Thumbnails& thumbnails, const std::string& name)
    {
        if (!std::filesystem::exists(folder / name))
            writeFile(folder / name, "picture");
        return thumbnails.get(folder / name, std::nullopt, 32);
    }
};

// The kilobytes of the process's resident memory at its peak (VmHWM) or now (VmRSS).
std::int64_t residentKilobytes(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(field + ":"))
            return std::stoll(line.substr(field.size() + 1));
    }
    return -1;
}

}

TEST_F(ThumbnailCache, AtMostTwoPicturesDecodeAtATime)
{
    auto thumbnails = make();
    for (const char* name : { "a.png", "b.png", "c.png", "d.png", "e.png" })
        EXPECT_EQ(get(*thumbnails, name), nullptr);
    // Two are made; the rest wait for their results.
    EXPECT_EQ(decoded, (std::vector<std::string> { "a.png", "b.png" }));
    queue.drain();
    EXPECT_EQ(decoded, (std::vector<std::string> { "a.png", "b.png", "c.png", "d.png", "e.png" }));
    EXPECT_EQ(arrived, decoded);
    for (const char* name : { "a.png", "b.png", "c.png", "d.png", "e.png" })
        EXPECT_NE(get(*thumbnails, name), nullptr) << name;
    EXPECT_EQ(decoded.size(), 5u);
}

TEST_F(ThumbnailCache, KeptPicturesStayWithinTheBudgetDroppingTheLeastRecentlyAskedFor)
{
    auto measure = make();
    get(*measure, "a.png");
    queue.drain();
    const std::size_t one = measure->keptBytes();
    ASSERT_GT(one, 32u * 32 * 4);

    auto thumbnails = make(3 * one);
    for (const char* name : { "a.png", "b.png", "c.png" })
        get(*thumbnails, name);
    queue.drain();
    EXPECT_EQ(thumbnails->keptBytes(), 3 * one);
    // a is shown again, so b is now the least recently asked for, and makes way for d.
    EXPECT_NE(get(*thumbnails, "a.png"), nullptr);
    get(*thumbnails, "d.png");
    queue.drain();
    EXPECT_EQ(thumbnails->keptBytes(), 3 * one);
    for (const char* name : { "a.png", "c.png", "d.png" })
        EXPECT_NE(get(*thumbnails, name), nullptr) << name;
    decoded.clear();
    EXPECT_EQ(get(*thumbnails, "b.png"), nullptr);
    EXPECT_EQ(decoded, (std::vector<std::string> { "b.png" }));

    // A picture larger than the whole budget is still kept until the next one comes.
    auto tiny = make(1);
    get(*tiny, "a.png");
    queue.drain();
    EXPECT_NE(get(*tiny, "a.png"), nullptr);
    get(*tiny, "b.png");
    queue.drain();
    EXPECT_NE(get(*tiny, "b.png"), nullptr);
    EXPECT_EQ(tiny->keptBytes(), one);
}

// Eight pictures of 8000 x 8000 pixels (256 MB each when decoded whole) on a pool of four
// threads: decoded a row at a time, two at a time, the process's peak grows by a few megabytes.
TEST(Thumbnails, LargePicturesAreDecodedWithinAMemoryBudget)
{
    constexpr std::int64_t budgetKilobytes = 48 * 1024;
    VirtualClock clock { 10 };
    MainQueue queue { clock };
    WorkerPool pool { queue, 4 };
    TempFolder folder;
    std::vector<std::uint8_t> file = PngFixture::solid(8000, 8000, { 200, 100, 50, 255 });
    ASSERT_LT(file.size(), 400u * 1024);
    std::string bytes(file.begin(), file.end());
    file = {};
    for (int i = 0; i < 8; ++i)
        writeFile(folder / ("large " + std::to_string(i) + ".png"), bytes);

    std::vector<std::string> arrived;
    Thumbnails thumbnails(pool, [&](const std::string& name) { arrived.push_back(name); });
    // Writing 5 to clear_refs starts the peak (VmHWM) again from what is resident now.
    ASSERT_TRUE(std::ofstream("/proc/self/clear_refs") << "5") << "cannot reset the peak resident size";
    std::int64_t before = residentKilobytes("VmRSS");
    for (int i = 0; i < 8; ++i)
        thumbnails.get(folder / ("large " + std::to_string(i) + ".png"), std::nullopt, 128);
    // Slow under the sanitizers (two gigabytes to inflate): waits as long as it takes.
    while (arrived.size() < 8)
        queue.runOnce(-1);
    std::int64_t peak = residentKilobytes("VmHWM") - before;
    EXPECT_LT(peak, budgetKilobytes);
    std::cout << "peak resident growth: " << peak << " kB\n";

    const Image* picture = thumbnails.get(folder / "large 7.png", std::nullopt, 128);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width, 128);
    EXPECT_EQ(picture->height, 128);
    EXPECT_EQ(picture->pixel(64, 64)[0], 200);
}
