/*
 * Works out where icons stand: the rectangles around a centre, and a grid filled down its columns
 * from the top-right corner. place() keeps the known positions that are on a screen, brings the
 * others back through inside() and freeSlotNear(), then gives items without a position the slots
 * still empty. slot() turns an index into a centre and slotKey() turns a point back into an index,
 * so both must keep the same margins and column order.
 */
#include "platform/desktop/IconLayout.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace dioravel::IconLayout {

namespace {

// Height 900 gives (900 - 32) / 104 = 8.3, so 8 rows. The result is at least 1 because slot()
// divides by it.
std::size_t rowsIn(const Rect& area)
{
    double rows = std::floor((area.height - 2 * margin) / cellHeight);
    return rows >= 1 ? std::size_t(rows) : 1;
}

// The slot a point lies in, as (column, row) folded into one key; nothing outside the grid.
std::optional<std::uint64_t> slotKey(const Rect& area, std::size_t rows, Point point)
{
    double column = std::floor((area.maxX() - margin - point.x) / cellWidth);
    double row = std::floor((area.maxY() - margin - point.y) / cellHeight);
    // The negated comparisons turn away NaN as well, and the column limit keeps the conversion to
    // an integer in range.
    if (!(column >= 0) || !(row >= 0) || row >= double(rows) || column > double(1 << 20))
        return std::nullopt;
    // With 8 rows, column 2 and row 3 give 19, the index from which slot() gets 19 / 8 = 2 and 19
    // % 8 = 3.
    return std::uint64_t(column) * rows + std::uint64_t(row);
}

}

Rect frame(Point centre)
{
    return { centre.x - iconSide / 2, centre.y - iconSide / 2, iconSide, iconSide };
}

Rect labelFrame(Point centre)
{
    return { centre.x - cellWidth / 2, centre.y - iconSide / 2 - labelHeight, cellWidth, labelHeight };
}

Rect hitFrame(Point centre)
{
    Rect label = labelFrame(centre);
    return { centre.x - iconSide / 2, label.y, iconSide, iconSide + labelHeight };
}

bool contains(const Rect& rect, Point point)
{
    // The far edges are left out, so a point on the edge between two adjoining screens lies in one
    // of them.
    return point.x >= rect.minX() && point.x < rect.maxX() && point.y >= rect.minY() && point.y < rect.maxY();
}

Point inside(const Rect& area, Point centre)
{
    // An area too small for one icon keeps it at its bottom-left corner.
    double x = std::max(area.minX() + cellWidth / 2, std::min(centre.x, area.maxX() - cellWidth / 2));
    double y = std::max(area.minY() + labelHeight + iconSide / 2, std::min(centre.y, area.maxY() - iconSide / 2));
    return { std::round(x), std::round(y) };
}

Point slot(const Rect& area, std::size_t index)
{
    std::size_t rows = rowsIn(area);
    auto column = double(index / rows);
    auto row = double(index % rows);
    // Whole points, so icons stand on whole pixels at every scale.
    return { std::round(area.maxX() - margin - cellWidth / 2 - column * cellWidth),
        std::round(area.maxY() - margin - iconSide / 2 - row * cellHeight) };
}

std::optional<Point> freeSlotNear(const Rect& area, std::span<const Point> taken, Point target)
{
    double fit = std::floor((area.width - 2 * margin) / cellWidth);
    std::size_t slots = rowsIn(area) * (fit >= 1 ? std::size_t(fit) : 1);
    std::optional<Point> best;
    double bestDistance = 0;
    for (std::size_t index = 0; index < slots; ++index) {
        Point candidate = slot(area, index);
        // Two icons a cell apart or more neither overlap nor cover each other's labels.
        bool clear = std::none_of(taken.begin(), taken.end(), [&](Point other) {
            // Both distances must be short for a clash: icons in one row are clear of each other
            // once their centres are 96 points apart.
            return std::abs(other.x - candidate.x) < cellWidth && std::abs(other.y - candidate.y) < cellHeight;
        });
        double dx = candidate.x - target.x;
        double dy = candidate.y - target.y;
        double distance = dx * dx + dy * dy;
        // Squared distances order the same way as real ones. On a tie the lower index stays, as
        // only a strictly shorter distance replaces it.
        if (clear && (!best || distance < bestDistance)) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best;
}

std::vector<Point> place(std::size_t count, const std::function<std::optional<Point>(std::size_t)>& known, const Rect& area,
    std::span<const Rect> screens)
{
    std::size_t rows = rowsIn(area);
    std::vector<std::optional<Point>> places(count);
    std::vector<std::size_t> lost;
    std::vector<Point> shown;
    for (std::size_t i = 0; i < count; ++i) {
        places[i] = known(i);
        if (!places[i])
            continue;
        bool onScreen = screens.empty()
            || std::any_of(screens.begin(), screens.end(), [&](const Rect& screen) { return contains(screen, *places[i]); });
        if (onScreen)
            shown.push_back(*places[i]);
        else
            lost.push_back(i);
    }
    // Once the grid is full the rest stay where inside() brings them.
    bool full = false;
    for (std::size_t i : lost) {
        Point target = inside(area, *places[i]);
        std::optional<Point> free = full ? std::nullopt : freeSlotNear(area, shown, target);
        // The list of shown icons only grows, so a grid found full stays full and needs no further
        // search.
        full = !free;
        places[i] = free ? *free : target;
        // Each icon brought back counts as an obstacle for the next one.
        shown.push_back(*places[i]);
    }
    std::unordered_set<std::uint64_t> taken;
    for (Point centre : shown) {
        // An icon outside the grid blocks no slot; one standing anywhere within a cell blocks that
        // cell.
        if (auto key = slotKey(area, rows, centre))
            taken.insert(*key);
    }
    std::vector<Point> centres;
    centres.reserve(count);
    std::size_t next = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (places[i]) {
            centres.push_back(*places[i]);
            continue;
        }
        while (taken.contains(next))
            ++next;
        // Stepping past the slot just used keeps two unplaced items from sharing it.
        centres.push_back(slot(area, next++));
    }
    return centres;
}

}
