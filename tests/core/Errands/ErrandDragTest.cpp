/*
 * Checks the pointer events of a drag, their places and times, and when a drag is tried again or
 * not begun at all. The drags are tasks detached onto the fixture's queue, so they go on only
 * while a test advances the virtual clock. A recording pointer stands in for the real one; its
 * callback on release lets a test decide where the icon lands, which is what the drag then looks
 * at to choose whether to retry.
 */
#include "core/Errands/ErrandDrag.h"
#include "tests/core/Errands/ErrandFixture.h"

#include <cstdio>
#include <gtest/gtest.h>

namespace dioravel {
namespace {

// Writes down what is posted, with the time it was posted.
struct RecordingPointer final : SyntheticPointer {
    MainQueue& queue;
    std::vector<std::string> events;
    std::vector<Point> posted;
    // Only warp changes this; posted events leave it alone. It is therefore still (5, 5) when a
    // drag has ended, and a last warp to that place shows that the pointer was put back.
    Point at { 5, 5 };
    bool hidden = false;
    // Moves the icon when the button comes up, as the Desktop would.
    std::function<void(Point)> dropped;

    explicit RecordingPointer(MainQueue& queue)
        : queue(queue)
    {
    }
    Point location() override { return at; }
    void hideCursor() override { hidden = true; }
    void showCursor() override { hidden = false; }
    void warp(Point point) override
    {
        at = point;
        events.push_back("warp " + text(point));
    }
    void post(Event event, Point point) override
    {
        posted.push_back(point);
        // Indexed by the event's number, so the order here must match the order of the Event
        // enumerators.
        const char* names[] { "moved", "down", "dragged", "up" };
        events.push_back(std::string(names[int(event)]) + " " + text(point) + " at "
            + std::to_string(int(std::lround(queue.now() * 1000))));
        // The release is written down before the callback runs, so the list stays in order
        // whatever the callback does.
        if (event == Event::up && dropped)
            dropped(point);
    }
    static std::string text(Point p)
    {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "(%.2f, %.2f)", p.x, p.y);
        return buffer;
    }
};

// The nudge goes 6 points along the way. From (100, 500) to (400, 100) is 500 points, so it lands
// at x 100 + 300 × 6 / 500 = 103.6 and y 500 - 400 × 6 / 500 = 495.2. The button goes down after
// 40 ms, the nudge follows 40 ms later, and each event after that comes at 16 ms.
TEST(ErrandDrag, ABurstNudgesThenDragsThroughItsMiddleSteps)
{
    struct Case {
        int steps;
        Point to;
        std::vector<std::string> events;
    };
    const Case cases[] {
        { 0, { 400, 100 },
            { "moved (100.00, 500.00) at 0", "down (100.00, 500.00) at 40", "dragged (103.60, 495.20) at 80",
                "dragged (400.00, 100.00) at 96", "up (400.00, 100.00) at 112" } },
        { 2, { 400, 100 },
            { "moved (100.00, 500.00) at 0", "down (100.00, 500.00) at 40", "dragged (103.60, 495.20) at 80",
                "dragged (200.00, 366.67) at 96", "dragged (300.00, 233.33) at 112", "dragged (400.00, 100.00) at 128",
                "up (400.00, 100.00) at 144" } },
        // Under a point apart: the nudge goes no further than the end.
        { 0, { 100, 500 },
            { "moved (100.00, 500.00) at 0", "down (100.00, 500.00) at 40", "dragged (100.00, 500.00) at 80",
                "dragged (100.00, 500.00) at 96", "up (100.00, 500.00) at 112" } },
    };
    for (const Case& c : cases) {
        test::ErrandFixture f;
        RecordingPointer pointer(f.queue);
        std::move(ErrandDrag::burst(pointer, { 100, 500 }, c.to, c.steps)).detach(f.queue);
        f.queue.advance(1);
        EXPECT_EQ(pointer.events, c.events) << c.steps;
    }
    // To the last bit: start + (end - start) × k / (n + 1), multiplied before it is divided.
    test::ErrandFixture f;
    RecordingPointer pointer(f.queue);
    std::move(ErrandDrag::burst(pointer, { 100, 500 }, { 400, 100 }, 2)).detach(f.queue);
    f.queue.advance(1);
    // Seven events: moved, down, the nudge, two middle steps, the end and up. Index 2 is therefore
    // the nudge, and 3 and 4 are the middle steps.
    ASSERT_EQ(pointer.posted.size(), 7u);
    EXPECT_EQ(pointer.posted[2].x, 100 + 300.0 * 6 / 500);
    // 500 - 400 × 1 / 3. The text in the table above has two decimals and would not show a change
    // in the order of the arithmetic.
    EXPECT_EQ(pointer.posted[3].y, 366.66666666666663);
    EXPECT_EQ(pointer.posted[4].y, 500 + -400.0 * 2 / 3);
}

// An icon found 8 points from its start counts as not dragged, one found 12 points away as
// dragged.
TEST(ErrandDrag, AQuickDragRetriesInStepsOnlyWhenTheIconStayedPut)
{
    struct Case {
        double movedBy; // how far the first burst moves the icon
        bool retried;
    };
    for (const Case& c : { Case { 8, true }, Case { 12, false } }) {
        test::ErrandFixture f;
        f.host.place("a.txt", { 100, 500 });
        RecordingPointer pointer(f.queue);
        // The retry drops the icon at the same place again, so the 8 point case also shows that
        // there is no third burst.
        pointer.dropped = [&](Point) { f.host.place("a.txt", { 100 + c.movedBy, 500 }); };
        std::move(ErrandDrag::quickDrag(*f.runner, pointer, "a.txt", { 100, 500 }, { 400, 100 })).detach(f.queue);
        // At 50 ms the button is down and the nudge, due at 80 ms, has not come yet: the middle of
        // a drag.
        f.queue.advance(0.05);
        EXPECT_TRUE(f.runner->holdingMouse);
        EXPECT_TRUE(pointer.hidden);
        f.queue.advance(1);
        EXPECT_EQ(f.lines.size(), c.retried ? 1u : 0u);
        if (c.retried) {
            EXPECT_EQ(f.lines[0], "errand: single-jump drag did not start, retrying with 2 steps");
        }
        // A burst without middle steps is 5 events and one with two steps is 7. With the closing
        // warp that makes 5 + 1 = 6, or 5 + 7 + 1 = 13 after a retry.
        EXPECT_EQ(pointer.events.size(), c.retried ? 13u : 6u);
        EXPECT_EQ(pointer.events.back(), "warp (5.00, 5.00)");
        EXPECT_FALSE(pointer.hidden);
        EXPECT_FALSE(f.runner->holdingMouse);
    }
}

// Every refusal must come before the first event, so the pointer isn't even warped, and the runner
// must not be left holding the mouse. The windows span 100 points around the start (100, 500) or
// the end (400, 100).
TEST(ErrandDrag, NothingIsDraggedFromAPlaceTheIconLeftOrOverAWindow)
{
    struct Case {
        const char* what;
        std::function<void(test::ErrandFixture&)> set;
    };
    const Case cases[] {
        { "gone", [](test::ErrandFixture&) {} },
        { "another icon there", [](test::ErrandFixture& f) { f.host.place("b.txt", { 100, 500 }); } },
        { "a window over the start",
            [](test::ErrandFixture& f) {
                f.host.place("a.txt", { 100, 500 });
                f.host.windows = { { 50, 450, 100, 100 } };
            } },
        { "a window over the end",
            [](test::ErrandFixture& f) {
                f.host.place("a.txt", { 100, 500 });
                f.host.windows = { { 350, 50, 100, 100 } };
            } },
    };
    for (const Case& c : cases) {
        test::ErrandFixture f;
        c.set(f);
        RecordingPointer pointer(f.queue);
        std::move(ErrandDrag::quickDrag(*f.runner, pointer, "a.txt", { 100, 500 }, { 400, 100 })).detach(f.queue);
        f.queue.advance(1);
        EXPECT_TRUE(pointer.events.empty()) << c.what;
        // All four cases give the same line, also the two where a window is in the way and the
        // icon is still in its place.
        EXPECT_EQ(f.lines, (std::vector<std::string> { "errand: a.txt is no longer there; not dragging" })) << c.what;
        EXPECT_FALSE(f.runner->holdingMouse);
    }
}

}
}
