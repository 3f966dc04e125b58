/*
 * Converts between X root pixels, with y down, and a desktop measured in points, with y up and its
 * origin at the primary monitor's bottom-left corner. The constructor orders the monitors and
 * gives each a frame in points; the lookups then pick a monitor and scale relative to its corner.
 * m_monitors and m_screens run in parallel, so one index serves both, and index 0 is the primary
 * and the fallback for places outside every monitor.
 */
#include "platform/display/x11/ScreenLayout.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace dioravel {

namespace {

// One monitor's run along an axis, in pixels.
struct Extent {
    double start;
    double end;
    double scale;
};

// The points between two pixel coordinates along one axis (negative when `to` comes first): each
// pixel counts 1/scale of the densest monitor over it, 1/gapScale where there is none.
double pointsBetween(const std::vector<Extent>& extents, double gapScale, double from, double to)
{
    if (to < from)
        return -pointsBetween(extents, gapScale, to, from);
    // Cutting at every monitor edge inside the range leaves pieces over which the set of monitors,
    // and so the scale, is constant.
    std::vector<double> cuts { from, to };
    for (const Extent& extent : extents) {
        for (double cut : { extent.start, extent.end }) {
            if (cut > from && cut < to)
                cuts.push_back(cut);
        }
    }
    std::sort(cuts.begin(), cuts.end());
    double total = 0;
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
        // The middle of a piece never falls on a monitor's edge, so strict comparisons are enough;
        // empty pieces from repeated cuts add nothing.
        double middle = (cuts[i] + cuts[i + 1]) / 2;
        double scale = 0;
        for (const Extent& extent : extents) {
            if (middle > extent.start && middle < extent.end)
                scale = std::max(scale, extent.scale);
        }
        // With a monitor of scale 2 over 0 to 2000 and one of scale 1 over 1000 to 3000, the way
        // from 0 to 3000 is 500 + 500 + 1000 = 2000 points.
        total += (cuts[i + 1] - cuts[i]) / (scale > 0 ? scale : gapScale);
    }
    return total;
}

}

ScreenLayout::ScreenLayout(std::vector<Monitor> monitors, std::optional<PixelRect> workArea)
{
    std::erase_if(monitors, [](const Monitor& monitor) { return monitor.area.empty(); });
    auto primary = std::find_if(monitors.begin(), monitors.end(), [](const Monitor& monitor) { return monitor.primary; });
    if (primary == monitors.end())
        primary = monitors.begin();
    if (primary == monitors.end())
        return;
    // Moves the primary to the front and keeps the order of the rest; the sort after it starts at
    // the second, so the primary stays first.
    std::rotate(monitors.begin(), primary, primary + 1);
    std::stable_sort(monitors.begin() + 1, monitors.end(), [](const Monitor& a, const Monitor& b) {
        return a.area.x != b.area.x ? a.area.x < b.area.x : a.area.y < b.area.y;
    });
    // Of monitors showing the very same area, as when mirrored, the first stays, and the primary
    // is therefore never dropped. Partly overlapping ones are all kept.
    for (auto later = monitors.begin() + 1; later != monitors.end();) {
        bool copy = std::any_of(monitors.begin(), later, [&](const Monitor& earlier) { return earlier.area == later->area; });
        later = copy ? monitors.erase(later) : later + 1;
    }
    std::vector<Extent> columns;
    std::vector<Extent> rows;
    for (const Monitor& monitor : monitors) {
        assert(monitor.scale > 0);
        const PixelRect& area = monitor.area;
        columns.push_back({ double(area.x), double(area.x) + area.width, monitor.scale });
        rows.push_back({ double(area.y), double(area.y) + area.height, monitor.scale });
    }
    // Between monitors a pixel counts as on the primary.
    const PixelRect& origin = monitors.front().area;
    const double gapScale = monitors.front().scale;
    m_monitors = std::move(monitors);
    for (std::size_t i = 0; i < m_monitors.size(); ++i) {
        const Monitor& monitor = m_monitors[i];
        const PixelRect& area = monitor.area;
        // The vertical distance runs from this monitor's bottom edge to the primary's, which flips
        // the axis: the primary gets 0, and a monitor directly below it a negative y.
        Rect frame { pointsBetween(columns, gapScale, origin.x, area.x),
            pointsBetween(rows, gapScale, double(area.y) + area.height, double(origin.y) + origin.height),
            area.width / monitor.scale, area.height / monitor.scale };
        m_screens.push_back({ frame, frame, monitor.scale, monitor.name });
        // points() reads m_screens[i].frame, so the screen has to be in the list first. A work
        // area that misses the monitor leaves the whole frame visible.
        if (auto visible = workArea ? intersection(area, *workArea) : std::nullopt)
            m_screens.back().visibleFrame = points(i, *visible);
    }
}

std::size_t ScreenLayout::monitorAt(int x, int y) const
{
    for (std::size_t i = 0; i < m_monitors.size(); ++i) {
        const PixelRect& area = m_monitors[i].area;
        // The far edges are exclusive: with a 1920 wide monitor at 0, x 1919 is its own and 1920
        // belongs to a neighbour starting there.
        if (x >= area.x && x - area.x < area.width && y >= area.y && y - area.y < area.height)
            return i;
    }
    return 0;
}

std::size_t ScreenLayout::monitorFor(Point point) const
{
    for (std::size_t i = 0; i < m_screens.size(); ++i) {
        const Rect& frame = m_screens[i].frame;
        if (point.x >= frame.minX() && point.x < frame.maxX() && point.y >= frame.minY() && point.y < frame.maxY())
            return i;
    }
    return 0;
}

Rect ScreenLayout::points(std::size_t index, const PixelRect& area) const
{
    const Monitor& monitor = m_monitors[index];
    const Rect& frame = m_screens[index].frame;
    const PixelRect& whole = monitor.area;
    return { frame.x + (area.x - whole.x) / monitor.scale,
        frame.y + (double(whole.y) + whole.height - (double(area.y) + area.height)) / monitor.scale,
        area.width / monitor.scale, area.height / monitor.scale };
}

PixelRect ScreenLayout::pixels(const Rect& frame) const
{
    // Without monitors a point is a pixel and only y is flipped, about the root's top edge;
    // point() does the same.
    if (m_monitors.empty())
        return { int(std::lround(frame.x)), int(std::lround(-frame.y - frame.height)), int(std::lround(frame.width)),
            int(std::lround(frame.height)) };
    // The bottom-left corner picks the monitor, and its scale applies to the whole frame even
    // where that reaches onto another.
    std::size_t index = monitorFor({ frame.x, frame.y });
    const Rect& screen = m_screens[index].frame;
    const double scale = m_monitors[index].scale;
    const PixelRect& area = m_monitors[index].area;
    // Frames come from pixels, so the products are whole; rounding only absorbs float error.
    int x = int(std::lround((frame.x - screen.x) * scale + area.x));
    int width = int(std::lround(frame.width * scale));
    int height = int(std::lround(frame.height * scale));
    // Rounds the bottom edge, then goes up by the height: on a 1080 high monitor at scale 1, a
    // frame 100 above the bottom and 200 high gets y 980 - 200 = 780.
    int y = int(std::lround(double(area.y) + area.height - (frame.y - screen.y) * scale)) - height;
    return { x, y, width, height };
}

Point ScreenLayout::point(int x, int y) const
{
    if (m_monitors.empty())
        return { double(x), double(-(y + 1)) };
    std::size_t index = monitorAt(x, y);
    const Rect& screen = m_screens[index].frame;
    const Monitor& monitor = m_monitors[index];
    const PixelRect& area = monitor.area;
    // A pixel maps to its lower edge, hence y + 1: of 1080 rows at scale 1, row 1079 gives the
    // frame's own y and row 0 gives 1079 above it, so each stays inside the half-open frame that
    // monitorFor() tests.
    return { screen.x + (x - area.x) / monitor.scale, screen.y + (double(area.y) + area.height - (y + 1)) / monitor.scale };
}

}
