/*
 * Checks how clicks on the Desktop become errands. A press is matched with the icons of the
 * scripted host; an item clicked once is remembered, and a later double-click on an empty spot or
 * a folder sends it there through the taker, which here only writes the errand down. The decision
 * comes a moment after the second press, so each test advances the clock before it looks at the
 * errands. The returned value of a press is known at once.
 */
#include "core/Errands/ErrandInput.h"
#include "core/Errands/ErrandTaker.h"
#include "platform/runloop/MainQueue.h"
#include "platform/runloop/VirtualClock.h"
#include "tests/support/DebugLogging.h"
#include "tests/support/ScriptedDesktopHost.h"
#include "tests/support/TempFolder.h"

#include <fstream>
#include <gtest/gtest.h>

namespace dioravel {
namespace {

// Writes down the errands it is given.
struct RecordingTaker final : ErrandTaker {
    std::vector<std::string> errands;
    // Set by a test to act as an errand that has the pointer; the taker never reports itself busy,
    // so only this can hold clicks back.
    bool holdingPointer = false;
    bool busy() const override { return false; }
    bool holdsPointer() const override { return holdingPointer; }
    void moveTo(const DesktopItem& item, Point spot) override
    {
        errands.push_back("move " + item.name + " to " + std::to_string(int(spot.x)) + "," + std::to_string(int(spot.y)));
    }
    void moveInto(const DesktopItem& item, const DesktopItem& folder) override
    {
        errands.push_back("carry " + item.name + " into " + folder.name);
    }
};

// A Desktop with the files A and B and the folder F.
struct Clicks {
    VirtualClock clock;
    MainQueue queue { clock };
    test::TempFolder desktop;
    test::ScriptedDesktopHost host { desktop.path() };
    std::vector<std::string> lines;
    RecordingTaker taker;
    // Another name for the taker's own list, so the taker has to be declared first.
    std::vector<std::string>& errands = taker.errands;
    ErrandInput input { queue, host, taker, [this](std::string_view line) { lines.emplace_back(line); } };

    Clicks()
    {
        std::ofstream(desktop / "A") << "a";
        std::ofstream(desktop / "B") << "b";
        std::filesystem::create_directory(desktop / "F");
        host.place("A", { 100, 500 });
        host.place("B", { 100, 400 });
        host.place("F", { 100, 300 });
    }
};

// The first three are the places where the icons are put; the last one is far from all of them.
const Point onA { 100, 500 };
const Point onB { 100, 400 };
const Point onF { 100, 300 };
const Point empty { 600, 200 };

struct Step {
    double after; // seconds since the step before
    Point point;
    int clicks;
};

// A double-click arrives as two presses, with click counts 1 and 2, as the system would report it.
// A count of 3 without a 2 before it starts nothing.
TEST(ErrandInput, SelectionsTurnIntoErrandsWithin10Seconds)
{
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::vector<std::string> errands;
    };
    // The times add up from step to step. In the third case F is clicked at 2 s, then
    // double-clicked at 7 and 7.2 s: the single click on the folder doesn't take the place of B,
    // and B is still young enough. The two spot cases lie on either side of the limit: 10.35 +
    // 0.15 = 10.5 s is too late, 9.7 + 0.2 = 9.9 s is not.
    const Case cases[] {
        { "an item, then a spot", { { 0, onA, 1 }, { 3, empty, 1 }, { 0.2, empty, 2 } }, { "move A to 600,200" } },
        { "an item, then a folder", { { 0, onA, 1 }, { 3, onF, 1 }, { 0.2, onF, 2 } }, { "carry A into F" } },
        { "B, the folder, then the folder again", { { 0, onB, 1 }, { 2, onF, 1 }, { 5, onF, 1 }, { 0.2, onF, 2 } },
            { "carry B into F" } },
        { "a folder with nothing selected", { { 0, onF, 1 }, { 0.2, onF, 2 } }, {} },
        { "a spot 10.5 s later", { { 0, onA, 1 }, { 10.35, empty, 1 }, { 0.15, empty, 2 } }, {} },
        { "a spot 9.9 s later", { { 0, onA, 1 }, { 9.7, empty, 1 }, { 0.2, empty, 2 } }, { "move A to 600,200" } },
        { "a file double-clicked", { { 0, onA, 1 }, { 1, onB, 1 }, { 0.2, onB, 2 } }, {} },
        { "a triple click", { { 0, onA, 1 }, { 1, empty, 1 }, { 0.2, empty, 3 } }, {} },
        { "a folder into itself", { { 0, onF, 1 }, { 3, onF, 1 }, { 0.2, onF, 2 } }, {} },
    };
    for (const Case& c : cases) {
        Clicks f;
        for (const Step& step : c.steps) {
            f.queue.advance(step.after);
            f.input.press({ step.point, Click::Button::Left, step.clicks });
        }
        // The last press has only been taken in so far; this lets its decision come due.
        f.queue.advance(1);
        EXPECT_EQ(f.errands, c.errands) << c.what;
    }
}

// The first part does a complete errand without debug logging, to show that silence there doesn't
// mean nothing was done.
TEST(ErrandInput, OnlyADebugRunTellsEachClickAndWhatItDid)
{
    {
        Clicks quiet;
        quiet.input.press({ onA, Click::Button::Left, 1 });
        quiet.queue.advance(3);
        quiet.input.press({ empty, Click::Button::Left, 1 });
        quiet.queue.advance(0.2);
        quiet.input.press({ empty, Click::Button::Left, 2 });
        quiet.queue.advance(1);
        EXPECT_EQ(quiet.errands.size(), 1u);
        EXPECT_EQ(quiet.lines, std::vector<std::string> {});
    }
    // Made before the second set of clicks, so it covers all of their life, and after the quiet
    // one is gone.
    test::DebugLogging debug;
    Clicks f;
    f.input.press({ onA, Click::Button::Left, 1 });
    f.queue.advance(3);
    f.input.press({ { 600.9, -3.7 }, Click::Button::Left, 1 });
    f.queue.advance(0.2);
    f.input.press({ { 600.9, -3.7 }, Click::Button::Left, 2 });
    f.queue.advance(1);
    // Coordinates are cut toward zero, not rounded: 600.9 is told as 600 and -3.7 as -3. Each
    // click's line comes before the line for what it did.
    EXPECT_EQ(f.lines, (std::vector<std::string> { "errand: click x1 at (100, 500) hit=A", "errand: selected \"A\"", "errand: click x1 at (600, -3) hit=none", "errand: click x2 at (600, -3) hit=none", "errand: move \"A\" to (600, -3)" }));
    f.lines.clear();
    f.input.press({ onB, Click::Button::Left, 1 });
    f.queue.advance(1);
    f.input.press({ onF, Click::Button::Left, 1 });
    f.queue.advance(0.2);
    f.input.press({ onF, Click::Button::Left, 2 });
    f.queue.advance(1);
    EXPECT_EQ(f.lines.back(), "errand: carry \"B\" into \"F\"");
}

// Each case would be a plain move of A if nothing stood in the way. Both presses must be refused,
// so the reason comes twice and no line tells of a click or a selection.
TEST(ErrandInput, ClicksItMustNotJudgeAreIgnoredWithTheirReason)
{
    struct Case {
        std::function<void(Clicks&)> set;
        std::string line;
    };
    const Case cases[] {
        { [](Clicks& f) { f.taker.holdingPointer = true; }, "errand: click ignored, errand running" },
        { [](Clicks& f) { f.host.isFrontmost = false; }, "errand: click ignored, frontmost is another program" },
        { [](Clicks& f) { f.host.windows = { { 0, 0, 2000, 2000 } }; }, "errand: click ignored, over a window" },
    };
    test::DebugLogging debug;
    for (const Case& c : cases) {
        Clicks f;
        c.set(f);
        f.input.press({ onA, Click::Button::Left, 1 });
        f.queue.advance(0.2);
        f.input.press({ empty, Click::Button::Left, 2 });
        f.queue.advance(1);
        EXPECT_EQ(f.lines, (std::vector<std::string> { c.line, c.line }));
        EXPECT_TRUE(f.errands.empty());
    }
}

TEST(ErrandInput, ADoubleClickThatCarriesIntoAFolderIsTakenAtOnce)
{
    // Taken means the folder is not opened; known before the 0.15 s the rules wait.
    Clicks f;
    // A press that only selects is not taken, so the Desktop still gets it.
    EXPECT_FALSE(f.input.press({ onA, Click::Button::Left, 1 }));
    f.queue.advance(2);
    EXPECT_FALSE(f.input.press({ onF, Click::Button::Left, 1 }));
    f.queue.advance(0.05);
    // The second press comes 0.05 s after the first, before any errand has been handed over, and
    // the answer must already be yes.
    EXPECT_TRUE(f.input.press({ onF, Click::Button::Left, 2 }));
    f.queue.advance(1);
    EXPECT_EQ(f.errands, (std::vector<std::string> { "carry A into F" }));
    // With nothing selected the folder opens as usual.
    f.input.press({ onF, Click::Button::Left, 1 });
    f.queue.advance(0.05);
    // A was clicked only about 3 s ago, well within the limit, so it is the finished errand that
    // ended its selection and not its age.
    EXPECT_FALSE(f.input.press({ onF, Click::Button::Left, 2 }));
}

}
}
