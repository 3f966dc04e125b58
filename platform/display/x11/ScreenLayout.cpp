#include "platform/display/x11/ScreenLayout.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace dioravel {

ScreenLayout::ScreenLayout(std::vector<Monitor> monitors, std::optional<PixelRect> workArea, double scale)
    : m_scale(scale)
{
    assert(scale > 0);
    std::erase_if(monitors, [](const Monitor& monitor) { return monitor.area.empty(); });
    auto primary = std::find_if(monitors.begin(), monitors.end(), [](const Monitor& monitor) { return monitor.primary; });
    if (primary == monitors.end())
        primary = monitors.begin();
    if (primary == monitors.end())
        return;
    std::rotate(monitors.begin(), primary, primary + 1);
    std::stable_sort(monitors.begin() + 1, monitors.end(), [](const Monitor& a, const Monitor& b) {
        return a.area.x != b.area.x ? a.area.x < b.area.x : a.area.y < b.area.y;
    });
    for (auto later = monitors.begin() + 1; later != monitors.end();) {
        bool copy = std::any_of(monitors.begin(), later, [&](const Monitor& earlier) { return earlier.area == later->area; });
        later = copy ? monitors.erase(later) : later + 1;
    }
    m_originX = monitors.front().area.x;
    m_originY = monitors.front().area.y + monitors.front().area.height;

    for (const Monitor& monitor : monitors) {
        Rect frame = points(monitor.area);
        auto visible = workArea ? intersection(monitor.area, *workArea) : std::nullopt;
        m_screens.push_back({ frame, visible ? points(*visible) : frame, scale, monitor.name });
    }
}

Rect ScreenLayout::points(const PixelRect& area) const
{
    return { (area.x - m_originX) / m_scale, (m_originY - (area.y + area.height)) / m_scale,
        area.width / m_scale, area.height / m_scale };
}

PixelRect ScreenLayout::pixels(const Rect& frame) const
{
    // Frames come from pixels, so the products are whole; rounding only absorbs float error.
    int x = int(std::lround(frame.x * m_scale + m_originX));
    int width = int(std::lround(frame.width * m_scale));
    int height = int(std::lround(frame.height * m_scale));
    int y = int(std::lround(m_originY - frame.y * m_scale)) - height;
    return { x, y, width, height };
}

Point ScreenLayout::point(int x, int y) const
{
    return { (x - m_originX) / m_scale, (m_originY - (y + 1)) / m_scale };
}

}
