#include "core/App/Run/OwnDesktop.h"
#include "core/App/Run/AppDelegate.h"
#include "core/App/Run/DelegateServices.h"
#include "core/App/Run/DesktopErrands.h"
#include "core/App/Scenes/HalfWorldScenes.h"
#include "core/App/Scenes/SideViewScenes.h"
#include "core/Errands/DesktopSortSettings.h"
#include "core/HalfWorld/Worlds/HalfWorlds.h"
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

#include <algorithm>
#include <chrono>
#include <map>
#include <set>

using namespace dioravel;

namespace {

namespace fs = std::filesystem;

const Screen screen { { 0, 0, 1000, 500 }, { 0, 0, 1000, 500 }, 1, "test" };

}

TEST(OwnDesktop, PlacesAnotherProcessKeepsShowAtOnceAndABrokenFileMovesNothing)
{
    test::TempFolder home;
    test::ScopedEnv homeVariable { "HOME", home.path().string() };
    fs::create_directories(home / "Desktop" / "CS 201");
    dioravel::testing::writeFile(home / "Desktop" / "notes.txt", "notes");
    VirtualClock clock;
    MainQueue queue { clock };
    WorkerPool pool { queue, 0 };
    Defaults defaults { home / "defaults.json" };
    DesktopSortSettings settings { defaults };
    HeadlessDisplay display { queue, { screen } };
    test::CapturedLog log;
    OwnDesktop own(display, queue, pool, settings, DesktopFolder(home / "Desktop"));
    const Desktop& shown = own.desktop();
    const Point notes = *shown.position("notes.txt");

    // --organize in another process: a Desktop of its own over the same folder and positions file.
    const fs::path file = DesktopPositions::defaultFile();
    Desktop other(DesktopFolder(home / "Desktop"), std::make_unique<DesktopPositions>(file),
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
    EXPECT_EQ(log.lines[0], "desktop: " + file.string() + " does not read (the position of \"CS 201\" is not a pair of numbers); moved it to " + file.string() + ".corrupt and kept the places it gave before");
    EXPECT_EQ(dioravel::testing::readFile(file.string() + ".corrupt"), "{ \"CS 201\": [1] }");
}

namespace {

// Every regular file under the folder with its bytes, by its path inside the folder. Files move on
// a thread of their own meanwhile, so a walk that loses a file to a move is taken again.
std::map<std::string, std::string> filesUnder(const fs::path& folder)
{
    for (int attempt = 0;; ++attempt) {
        try {
            std::map<std::string, std::string> files;
            for (const auto& entry : fs::recursive_directory_iterator(folder)) {
                if (entry.is_regular_file())
                    files[fs::relative(entry.path(), folder).string()] = dioravel::testing::readFile(entry.path());
            }
            return files;
        } catch (const std::exception&) {
            if (attempt == 100)
                throw;
        }
    }
}

}

// The wallpaper of a first run (no settings at all, so auto sort and manual errands are on but
// not allowed) over a Desktop of three loose files, on a virtual clock; the files move on a thread
// of their own, whose answers the queue takes between frames.
struct FirstRun {
    test::TempFolder home;
    test::ScopedEnv homeVariable { "HOME", home.path().string() };
    const fs::path desktopFolder = home / "Desktop";
    const std::map<std::string, std::string> loose { { "notes.txt", "notes\n" }, { "plan.md", "# plan" },
        { "song.mp3", std::string(3000, '\x7f') } };
    VirtualClock clock;
    MainQueue queue { clock };
    WorkerPool pool { queue, 0 };
    Defaults defaults { home / "defaults.json" };
    DesktopSortSettings settings { defaults };
    HeadlessDisplay display { queue, { screen } };
    test::CapturedLog log;
    std::unique_ptr<OwnDesktop> own;
    std::unique_ptr<AppDelegate> app;

    FirstRun()
    {
        fs::create_directories(desktopFolder);
        for (const auto& [name, bytes] : loose) {
            dioravel::testing::writeFile(desktopFolder / name, bytes);
            // Old enough for auto sort, which leaves files changed in the last seconds alone.
            fs::last_write_time(desktopFolder / name, fs::file_time_type::clock::now() - std::chrono::minutes(5));
        }
        HalfWorlds::install();
        own = std::make_unique<OwnDesktop>(display, queue, pool, settings, DesktopFolder(desktopFolder));
        DelegateServices services;
        services.desktop = own.get();
        auto sideView = SideViewScenes::maker(SideViewScenes::settings(Mood::calm, 12.0, defaults, &display));
        app = std::make_unique<AppDelegate>(display, queue, defaults, LaunchOptions {}, std::move(services), sideView,
            HalfWorldScenes::maker(defaults, HalfWorlds::plugins(), 12.0));
        app->applicationDidFinishLaunching();
    }
    ~FirstRun()
    {
        app.reset();
        own.reset();
    }

    long told(std::string_view start) const
    {
        return std::count_if(log.lines.begin(), log.lines.end(), [&](const std::string& line) { return line.starts_with(start); });
    }
    // Given or taken back from another process (--ask-accessibility), or by the studio: the
    // settings file changes.
    void allow(bool allowed) { Defaults(home / "defaults.json").setBoolean(DesktopSortSettings::allowedKey, allowed); }
    // Seen when the settings' folder reports the change, within the watch's settling time.
    void allowAndWaitForErrands()
    {
        allow(true);
        for (int look = 0; look < 200 && told("Folder errands on") == 0; ++look) {
            queue.runOnce(0);
            queue.advance(FolderWatch::settleDelay / 2);
        }
    }
    void run(double seconds)
    {
        for (double t = 0; t < seconds; t += 0.05) {
            queue.advance(0.05);
            queue.runOnce(0);
        }
    }
    long looseLeft() const
    {
        return std::count_if(loose.begin(), loose.end(), [&](const auto& file) { return fs::exists(desktopFolder / file.first); });
    }
};

TEST(OwnDesktop, AFirstRunMovesNothingUntilAllowedThenSortsAllAndRefusesOnScreenWhileBusy)
{
    FirstRun f;
    MainQueue& queue = f.queue;
    OwnDesktop& own = *f.own;
    HeadlessDisplay& display = f.display;
    const fs::path& desktopFolder = f.desktopFolder;
    const std::map<std::string, std::string>& loose = f.loose;
    auto told = [&](std::string_view start) { return f.told(start); };
    auto run = [&](double seconds) { f.run(seconds); };
    auto looseLeft = [&] { return f.looseLeft(); };

    queue.advance(60);
    EXPECT_EQ(told("Folder errands are waiting for your consent"), 1);
    EXPECT_EQ(told("Folder errands on"), 0);
    std::map<std::string, std::string> untouched;
    for (const auto& [name, bytes] : loose)
        untouched[name] = bytes;
    EXPECT_EQ(filesUnder(desktopFolder), untouched);
    EXPECT_FALSE(fs::exists(desktopFolder / "Docs"));

    // Allowed from another process, as --ask-accessibility does.
    f.allowAndWaitForErrands();
    EXPECT_EQ(told("Folder errands on"), 1);

    // While the first file is carried, a file sent into a folder is refused: the folder shakes. The
    // file moves when the avatar picks it up, on the mover's thread.
    for (int frame = 0; frame < 600 && looseLeft() == 3; ++frame)
        run(0.05);
    ASSERT_EQ(looseLeft(), 2);
    const DesktopIcon* docs = own.desktop().icon("Docs");
    ASSERT_TRUE(docs);
    const Point docsPlace = docs->centre;
    display.click({ own.desktop().icon("plan.md") ? own.desktop().icon("plan.md")->centre : own.desktop().icon("notes.txt")->centre,
        Click::Button::Left, 1 });
    run(1);
    display.click({ docsPlace, Click::Button::Left, 1 });
    display.click({ docsPlace, Click::Button::Left, 2 });
    // The refusal may wait for the Desktop's listing from its thread: watch until it is told, then
    // for the whole shake.
    std::set<double> shownAt;
    int framesAfterRefusal = 0;
    for (int frame = 0; frame < 400 && framesAfterRefusal < 20; ++frame) {
        run(0.05);
        shownAt.insert(own.desktop().icon("Docs")->centre.x - docsPlace.x);
        if (told("[havrelle] errand: busy, ignoring") > 0)
            ++framesAfterRefusal;
    }
    EXPECT_GT(shownAt.size(), 3u);
    EXPECT_EQ(own.desktop().icon("Docs")->centre, docsPlace);
    EXPECT_EQ(told("[havrelle] errand: busy, ignoring"), 1);

    const std::map<std::string, std::string> sorted { { "Docs/notes.txt", "notes\n" }, { "Docs/plan.md", "# plan" },
        { "Music/song.mp3", std::string(3000, '\x7f') } };
    for (int turn = 0; turn < 300 && filesUnder(desktopFolder) != sorted; ++turn)
        run(1);
    EXPECT_EQ(filesUnder(desktopFolder), sorted) << ::testing::PrintToString(f.log.lines);
    EXPECT_EQ(told("Folder errands are waiting for your consent"), 1);
}

// Consent taken back in the settings file, as the studio writes it, while the avatar carries the
// first file: that file stays in its folder, no other file moves however long the wallpaper
// runs, a click on an item is the Desktop's own again, and going fishing is refused.
TEST(OwnDesktop, ConsentTakenBackMidSortStopsEveryMove)
{
    FirstRun f;
    f.allowAndWaitForErrands();
    ASSERT_EQ(f.told("Folder errands on"), 1);
    for (int frame = 0; frame < 600 && f.looseLeft() == 3; ++frame)
        f.run(0.05);
    ASSERT_EQ(f.looseLeft(), 2);
    ASSERT_TRUE(f.own->errands().runner()->busy());
    f.allow(false);

    f.run(300);
    EXPECT_EQ(f.looseLeft(), 2);
    EXPECT_FALSE(f.own->errands().runner()->busy());
    EXPECT_EQ(f.told("[havrelle] sort: not moving any file: the avatar may not move files on your Desktop"), 1);
    const DesktopIcon* plan = f.own->desktop().icon("plan.md");
    const DesktopIcon* notes = f.own->desktop().icon("notes.txt");
    const DesktopIcon* left = plan ? plan : notes;
    ASSERT_TRUE(left);
    EXPECT_FALSE(f.own->errands().press({ left->centre, Click::Button::Left, 1 }));

    EXPECT_FALSE(f.app->goFishing());
    f.run(5);
    EXPECT_EQ(f.told("Fishing is off: the avatar may not move files on your Desktop yet."), 1);
    EXPECT_EQ(f.looseLeft(), 2);
}
