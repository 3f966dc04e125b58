/*
 * Drives the shake of a Desktop icon on a virtual clock, so that the motion can be read at exact
 * instants. The fixture makes a temporary Desktop folder with one file and gives its icon a set
 * place; the tests then start a shake, advance the queue and compare the icon's centre with that
 * place. One test follows a whole shake step by step, the other breaks into one halfway and also
 * ends the shaker while it is still at work.
 */
#include "core/App/Run/IconShake.h"
#include "platform/desktop/Desktop.h"
#include "platform/desktop/DesktopPositions.h"
#include "platform/runloop/MainQueue.h"
#include "platform/runloop/VirtualClock.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestProcess.h"

#include <gtest/gtest.h>

using namespace dioravel;

namespace {

namespace fs = std::filesystem;

// A Desktop folder holding one file, shown on one screen, on a virtual clock.
struct ShakenDesktop {
    test::TempFolder home;
    VirtualClock clock;
    // The queue is built on the clock, so the clock has to be declared before it.
    MainQueue queue { clock };
    std::unique_ptr<Desktop> desktop;

    ShakenDesktop()
    {
        fs::create_directories(home / "Desktop");
        dioravel::testing::writeFile(home / "Desktop" / "notes.txt", "notes");
        const Screen screen { { 0, 0, 1000, 500 }, { 0, 0, 1000, 500 }, 1, "test" };
        desktop = std::make_unique<Desktop>(DesktopFolder(home / "Desktop"), std::make_unique<DesktopPositions>(home / "positions.json"),
            Desktop::Services { [screen] { return std::vector<Screen> { screen }; }, {}, {}, {} });
        desktop->setPosition("notes.txt", { 500, 250 });
    }
    // Needs the icon to be there: callers whose file may be gone check icon() first.
    Point shown() const { return desktop->icon("notes.txt")->centre; }
};

}

TEST(IconShake, TheIconSwaysAndComesBackWithoutItsPlaceBeingKept)
{
    ShakenDesktop f;
    // Read after the fixture has set the place, so equal text at the end shows that the shake left
    // the stored place alone.
    const std::string kept = dioravel::testing::readFile(f.home / "positions.json");
    IconShake shake(f.queue, *f.desktop);
    shake.shake("notes.txt");
    std::vector<double> sideways;
    // Each offset is read before the clock moves on: the first must show as soon as shake()
    // returns, and each one lasts for one step.
    for (std::size_t i = 0; i < IconShake::offsets.size(); ++i) {
        sideways.push_back(f.shown().x - 500);
        EXPECT_EQ(f.shown().y, 250);
        f.queue.advance(IconShake::step);
    }
    EXPECT_EQ(sideways, std::vector<double>(IconShake::offsets.begin(), IconShake::offsets.end()));
    f.queue.advance(1);
    EXPECT_EQ(f.shown(), (Point { 500, 250 }));
    EXPECT_EQ(dioravel::testing::readFile(f.home / "positions.json"), kept);
}

TEST(IconShake, ASecondShakeOrAMoveNeverLeavesTheIconOffItsPlace)
{
    struct Case {
        const char* what;
        std::function<void(ShakenDesktop&, IconShake&)> meanwhile;
        Point ends;
    };
    const Case cases[] {
        { "shaken again halfway", [](ShakenDesktop&, IconShake& shake) { shake.shake("notes.txt"); }, { 500, 250 } },
        { "moved by an errand halfway", [](ShakenDesktop& f, IconShake&) { f.desktop->setPosition("notes.txt", { 200, 100 }); },
            { 200, 100 } },
        { "removed halfway", [](ShakenDesktop& f, IconShake&) {
             fs::remove(f.home / "Desktop" / "notes.txt");
             f.desktop->reload();
         },
            { 0, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShakenDesktop f;
        {
            // The inner block ends the shaker before the fixture, so the check after the block
            // sees the Desktop it leaves behind.
            IconShake shake(f.queue, *f.desktop);
            shake.shake("notes.txt");
            // Two and a half steps falls between two changes of offset, while the icon is still
            // being shaken.
            f.queue.advance(2.5 * IconShake::step);
            c.meanwhile(f, shake);
            f.queue.advance(1);
            // After the removal there is no icon to read, so the { 0, 0 } of that case is not
            // compared.
            if (f.desktop->icon("notes.txt")) {
                EXPECT_EQ(f.shown(), c.ends);
            }
            // Ended while shaking: the icon goes home all the same.
            shake.shake("notes.txt");
            f.queue.advance(IconShake::step);
        }
        if (f.desktop->icon("notes.txt")) {
            EXPECT_EQ(f.shown(), c.ends);
        }
    }
}
