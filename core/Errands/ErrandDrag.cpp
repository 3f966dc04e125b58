/*
 * Plays a mouse drag as timed pointer events inside coroutines. quickDrag() checks that the icon
 * is still under the start, takes the mouse and runs burst() as a single jump. It then reads the
 * icon frames to learn whether a second burst with steps is needed, and finally puts the cursor
 * back.
 */
#include "core/Errands/ErrandDrag.h"

#include "core/Errands/ErrandRunner.h"
#include "platform/desktop/DesktopHost.h"

#include <algorithm>
#include <cmath>

namespace dioravel::ErrandDrag {

namespace {

constexpr double pressPause = 0.04;
constexpr double dragPause = 0.016;
constexpr double nudge = 6;

// from + (to - from) × part / whole, multiplied before it is divided, so that every point lands
// on the same last bit as the drag's own arithmetic.
Point along(Point from, Point to, double part, double whole)
{
    return { from.x + (to.x - from.x) * part / whole, from.y + (to.y - from.y) * part / whole };
}

}

Task<> burst(SyntheticPointer& pointer, Point from, Point to, int middleSteps)
{
    pointer.post(SyntheticPointer::Event::moved, from);
    co_await sleep(pressPause);
    pointer.post(SyntheticPointer::Event::down, from);
    co_await sleep(pressPause);
    const double length = std::hypot(to.x - from.x, to.y - from.y);
    // A drag of 300 points to the right lands 6 points along. The divisor is at least 1, so equal
    // ends don't divide by zero.
    pointer.post(SyntheticPointer::Event::dragged, along(from, to, nudge, std::max(1.0, length)));
    co_await sleep(dragPause);
    for (int k = 1; k <= middleSteps; ++k) {
        // Two middle steps lie at 1/3 and 2/3 of the way; the end itself is left to the event
        // after the loop.
        pointer.post(SyntheticPointer::Event::dragged, along(from, to, k, middleSteps + 1));
        co_await sleep(dragPause);
    }
    pointer.post(SyntheticPointer::Event::dragged, to);
    co_await sleep(dragPause);
    pointer.post(SyntheticPointer::Event::up, to);
}

Task<> quickDrag(ErrandRunner& runner, SyntheticPointer& pointer, std::string name, Point from, Point to)
{
    DesktopHost& host = runner.host();
    auto under = host.iconHit(from);
    if (!under || under->name != name || host.isOverWindow(from) || host.isOverWindow(to)) {
        runner.log("errand: " + name + " is no longer there; not dragging");
        co_return;
    }
    runner.holdingMouse = true;
    runner.savedCursor = pointer.location();
    pointer.hideCursor();
    Task<> jump = burst(pointer, from, to, 0);
    co_await jump;
    for (const IconFrame& icon : host.iconFrames()) {
        if (icon.name != name)
            continue;
        // Measured on frames read after the jump. An icon that has no frame by now gets no retry.
        if (std::hypot(icon.frame.midX() - from.x, icon.frame.midY() - from.y) <= startedDistance) {
            runner.log("errand: single-jump drag did not start, retrying with 2 steps");
            Task<> steps = burst(pointer, from, to, 2);
            co_await steps;
        }
        break;
    }
    pointer.warp(runner.savedCursor);
    pointer.showCursor();
    runner.holdingMouse = false;
}

}
