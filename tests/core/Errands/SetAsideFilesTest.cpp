/*
 * Checks how long a file that could not be handled is left alone, and what ends that wait early.
 * Each test puts a real file in a temporary folder, reports failures on it and then asks whether
 * it is still waiting. Times are plain seconds handed in by the test, so an hour's wait takes no
 * real time. Failures add up per file until the file is forgotten or found changed, after which
 * the next one counts as the first again.
 */
#include "core/Errands/SetAsideFiles.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestProcess.h"

#include <functional>
#include <gtest/gtest.h>

using namespace dioravel;
using dioravel::test::TempFolder;
using dioravel::testing::writeFile;

namespace {

// The desktop folder must stay declared before the file path, which is built from it.
struct SetAsideFixture {
    TempFolder desktop;
    std::filesystem::path file = desktop / "full.csv";
    SetAsideFiles files;

    SetAsideFixture()
    {
        writeFile(file, "rows");
        std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now() - std::chrono::minutes(5));
    }
    // The first moment at which the file, set aside at `from`, is no longer waiting.
    double freeAt(double from)
    {
        // Tries whole seconds from `from` on, returning `from` itself if the file is free already;
        // it would never end for a file that stays waiting.
        for (double t = from;; t += 1) {
            if (!files.waiting(file, t))
                return t;
        }
    }
};

}

TEST(SetAsideFiles, EachFailureDoublesTheWaitUpToAnHour)
{
    SetAsideFixture f;
    EXPECT_FALSE(f.files.waiting(f.file, 0));
    double now = 0;
    std::vector<double> waits;
    for (int failure = 0; failure < 8; ++failure) {
        f.files.failed(f.file, now);
        const double free = f.freeAt(now);
        waits.push_back(free - now);
        // The next failure comes the moment the file is free: at 0, 60, 180, 420 and so on.
        // Doubling 1920 would give 3840, so the seventh wait shows the limit of 3600.
        now = free;
    }
    EXPECT_EQ(waits, (std::vector<double> { 60, 120, 240, 480, 960, 1920, 3600, 3600 }));
}

TEST(SetAsideFiles, AFileForgottenAfterItMovedStartsFromAMinuteAgain)
{
    SetAsideFixture f;
    f.files.failed(f.file, 0);
    // The second failure waits 120 seconds, until 180, so 179 is still inside it.
    f.files.failed(f.file, 60);
    EXPECT_TRUE(f.files.waiting(f.file, 179));
    f.files.forget(f.file);
    EXPECT_FALSE(f.files.waiting(f.file, 179));
    // A first failure again: 60 seconds from 179 is 239. Had the two earlier ones still counted,
    // the wait would be 240 seconds.
    f.files.failed(f.file, 179);
    EXPECT_EQ(f.freeAt(179), 239);
}

TEST(SetAsideFiles, AFileThatChangesIsTriedAtOnceAndStartsFromAMinute)
{
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> change;
    };
    const Case cases[] {
        { "bytes added", [](const std::filesystem::path& file) {
             auto modified = std::filesystem::last_write_time(file);
             std::ofstream(file, std::ios::app) << "more";
             // Putting the old time back leaves the size as the sign of change. The unnamed stream
             // has closed by the end of its own statement, so no late write can move the time
             // again.
             std::filesystem::last_write_time(file, modified);
         } },
        { "saved again", [](const std::filesystem::path& file) {
             std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) + std::chrono::seconds(1));
         } },
        { "replaced by a new file", [](const std::filesystem::path& file) {
             auto modified = std::filesystem::last_write_time(file);
             // Same bytes and same time, but written while the old file still exists, so it is a
             // different file that takes over the name.
             writeFile(file.parent_path() / "new.csv", "rows");
             std::filesystem::last_write_time(file.parent_path() / "new.csv", modified);
             std::filesystem::rename(file.parent_path() / "new.csv", file);
         } },
        { "gone", [](const std::filesystem::path& file) { std::filesystem::remove(file); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetAsideFixture f;
        f.files.failed(f.file, 0);
        f.files.failed(f.file, 60);
        EXPECT_TRUE(f.files.waiting(f.file, 61));
        c.change(f.file);
        EXPECT_FALSE(f.files.waiting(f.file, 61));
        // A removed file has nothing left to fail. For the others a fresh count gives 61 + 60 =
        // 121, where a third doubling would give 301.
        if (std::filesystem::exists(f.file)) {
            f.files.failed(f.file, 61);
            EXPECT_EQ(f.freeAt(61), 121);
        }
    }
}
