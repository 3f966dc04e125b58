#include "core/App/Run/OwnDesktop.h"
#include "core/Errands/DesktopSortSettings.h"
#include "platform/desktop/Desktop.h"
#include "platform/desktop/DesktopPositions.h"
#include "platform/desktop/FolderWatch.h"
#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/files/Defaults.h"
#include "platform/runloop/MainQueue.h"
#include "platform/runloop/VirtualClock.h"
#include "platform/runloop/WorkerPool.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

using namespace dioravel;

namespace {

namespace fs = std::filesystem;

const Screen screen { { 0, 0, 1000, 500 }, { 0, 0, 1000, 500 }, 1, "test" };

}

TEST(OwnDesktop, PlacesAnotherProcessKeepsShowAtOnceAndABrokenFileMovesNothing)
{
    test::TempFolder home;
    test::ScopedEnv homeVariable { "HOME", home.path().string() };
    test::ScopedEnv desktopVariable { "HAVRELLE_DESKTOP", (home / "Desktop").string() };
    fs::create_directories(home / "Desktop" / "CS 201");
    dioravel::testing::writeFile(home / "Desktop" / "notes.txt", "notes");
    VirtualClock clock;
    MainQueue queue { clock };
    WorkerPool pool { queue, 0 };
    Defaults defaults { home / "defaults.json" };
    DesktopSortSettings settings { defaults };
    HeadlessDisplay display { queue, { screen } };
    test::CapturedLog log;
    OwnDesktop own(display, queue, pool, settings);
    const Desktop& shown = own.desktop();
    const Point notes = *shown.position("notes.txt");

    // --organize in another process: a Desktop of its own over the same folder and positions file.
    const fs::path file = DesktopPositions::defaultFile();
    Desktop other(DesktopFolder::locate(), std::make_unique<DesktopPositions>(file),
        Desktop::Services { [] { return std::vector<Screen> { screen }; }, {}, {}, {} });
    auto keptElsewhere = [&](Point place) { ASSERT_FALSE(other.setPosition("CS 201", place)); };
    // The watch sees the change and tells of it once it settles.
    auto settle = [&queue] {
        queue.runOnce(1);
        queue.advance(FolderWatch::settleDelay);
    };

    // The positions file's folder is made by the first place kept: the watch finds it by its event.
    ASSERT_FALSE(fs::exists(file.parent_path()));
    keptElsewhere({ 400, 250 });
    settle();
    EXPECT_EQ(shown.position("CS 201"), (Point { 400, 250 }));
    EXPECT_EQ(shown.position("notes.txt"), notes);

    keptElsewhere({ 600, 300 });
    settle();
    EXPECT_EQ(shown.position("CS 201"), (Point { 600, 300 }));

    // A file that does not read leaves every icon where it is, moved aside with a line naming it.
    log.lines.clear();
    dioravel::testing::writeFile(file, "{ \"CS 201\": [1] }");
    settle();
    EXPECT_EQ(shown.position("CS 201"), (Point { 600, 300 }));
    EXPECT_EQ(shown.position("notes.txt"), notes);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], "desktop: " + file.string() + " does not read (the position of \"CS 201\" is not a pair of numbers); moved it to "
            + file.string() + ".corrupt and kept the places it gave before");
    EXPECT_EQ(dioravel::testing::readFile(file.string() + ".corrupt"), "{ \"CS 201\": [1] }");
}
