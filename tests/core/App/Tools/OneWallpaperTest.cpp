/*
 * Checks that one wallpaper runs per display. Lock names are tested first, then claims, with the
 * running copy and the later starts all inside this process. The first claim keeps the lock; a
 * later one for the same seat finds it taken, leaves a note in the shared folder if the studio is
 * wanted, and gets an exit status. The note arrives only when the listener's queue is run.
 */
#include "core/App/Tools/OneWallpaper.h"
#include "platform/notify/NoteCentre.h"
#include "platform/runloop/MainQueue.h"
#include "platform/runloop/VirtualClock.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/RunUntil.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

using namespace dioravel;
namespace fs = std::filesystem;

TEST(OneWallpaper, EachDisplayHasALockOfItsOwnAndOffScreenRunsNone)
{
    using Seat = OtherWallpapers::Seat;
    EXPECT_EQ(OneWallpaper::lockName(Seat {}), std::nullopt);
    // Neighbouring seats share a part, such as ":0" with and without a Wayland display, so a name
    // built from one half alone would collide.
    const Seat seats[] = { { ":0", "" }, { ":1", "" }, { "", "wayland-0" }, { ":0", "wayland-0" },
        { "", "/run/user/1000/wayland-1" } };
    std::set<std::string> names;
    for (const Seat& seat : seats) {
        std::optional<std::string> name = OneWallpaper::lockName(seat);
        ASSERT_TRUE(name);
        // The last seat is a whole socket path, and its slashes must not reach the name.
        EXPECT_EQ(name->find('/'), std::string::npos) << *name;
        names.insert(*name);
    }
    EXPECT_EQ(names.size(), std::size(seats));
}

// The running copy holds the display's lock and listens in the note folder, here in this process.
class OneWallpaperStart : public ::testing::Test {
protected:
    test::TempFolder temp;
    // Members are built in the order they are declared: this one needs temp, and the queue below
    // needs the clock.
    fs::path folder = temp / "notes";
    OtherWallpapers::Seat seat { ":7", "" };
    VirtualClock clock;
    MainQueue queue { clock };
    test::CapturedLog log;
    int studioAsked = 0;

    std::unique_ptr<NoteCentre> listen()
    {
        auto centre = NoteCentre::listen(queue, folder);
        // ASSERT returns without a value, which a function with a result cannot do, hence EXPECT.
        EXPECT_TRUE(centre.ok());
        (*centre)->observe(std::string(OneWallpaper::openStudioNote), [this](const Note&) { ++studioAsked; });
        return std::move(*centre);
    }
};

TEST_F(OneWallpaperStart, TheFirstStartHoldsTheDisplayAndALaterOneHandsOver)
{
    // Stays in scope to the end of the test, so the display is still held when the later starts
    // try.
    OneWallpaper::Start first = OneWallpaper::claim(folder, seat, true);
    ASSERT_TRUE(first.lock && first.lock->held());
    EXPECT_FALSE(first.exitStatus);
    auto running = listen();

    OneWallpaper::Start second = OneWallpaper::claim(folder, seat, true);
    EXPECT_EQ(second.exitStatus, 0);
    EXPECT_FALSE(second.lock);
    EXPECT_EQ(log.lines, std::vector<std::string> { "Dioravel is already running on this display: its studio opens in the browser." });
    ASSERT_TRUE(test::runUntil(queue, [&] { return studioAsked == 1; }));

    // A start at login leaves the running copy alone.
    log.lines.clear();
    OneWallpaper::Start login = OneWallpaper::claim(folder, seat, false);
    EXPECT_EQ(login.exitStatus, 0);
    EXPECT_EQ(log.lines, std::vector<std::string> { "Dioravel is already running on this display." });
    // Gives a note sent by mistake the chance to arrive before the count is checked.
    queue.runOnce(0.05);
    EXPECT_EQ(studioAsked, 1);

    // Another display is another wallpaper's.
    OneWallpaper::Start elsewhere = OneWallpaper::claim(folder, { ":8", "" }, true);
    EXPECT_TRUE(elsewhere.lock && elsewhere.lock->held());
    EXPECT_FALSE(elsewhere.exitStatus);
}

TEST_F(OneWallpaperStart, ACopyThatNeverListensIsReportedAndOffScreenRunsAreLeftAlone)
{
    OneWallpaper::Start first = OneWallpaper::claim(folder, seat, true);
    ASSERT_TRUE(first.lock);
    // The lock is held but listen() was not called, so nobody answers the note.
    OneWallpaper::Start second = OneWallpaper::claim(folder, seat, true, 0);
    EXPECT_EQ(second.exitStatus, 1);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("(process " + std::to_string(::getpid()) + ") but did not answer"), std::string::npos) << log.lines[0];

    // No display means neither a lock nor an exit status: the start simply goes on.
    OneWallpaper::Start offScreen = OneWallpaper::claim(folder, {}, true);
    EXPECT_FALSE(offScreen.lock);
    EXPECT_FALSE(offScreen.exitStatus);
}
