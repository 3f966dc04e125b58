/*
 * Turns the compositor's y-down rectangles into y-up screen frames once, in the constructor;
 * point() then finds a screen by its name and flips y within that frame.
 */
#include "platform/display/wayland/OutputLayout.h"

#include <algorithm>

namespace dioravel {

double pixelsPerPoint(int modeWidth, int modeHeight, int width, int height)
{
    return std::min(double(modeWidth) / width, double(modeHeight) / height);
}

OutputLayout::OutputLayout(std::vector<OutputPlace> outputs)
{
    // Outputs without an area go first, so that none can become the primary.
    std::erase_if(outputs, [](const OutputPlace& output) { return output.width <= 0 || output.height <= 0; });
    auto primary = std::find_if(outputs.begin(), outputs.end(), [](const OutputPlace& output) { return output.x == 0 && output.y == 0; });
    if (primary == outputs.end())
        primary = outputs.begin();
    if (primary == outputs.end())
        return;
    std::rotate(outputs.begin(), primary, primary + 1);
    std::stable_sort(outputs.begin() + 1, outputs.end(), [](const OutputPlace& a, const OutputPlace& b) {
        return a.x != b.x ? a.x < b.x : a.y < b.y;
    });
    const int originX = outputs.front().x;
    const int originY = outputs.front().y + outputs.front().height;
    for (const OutputPlace& output : outputs) {
        // With a 1920x1080 primary at (0, 0), a 1280x720 output at (1920, 0) gets y = 1080 - (0 +
        // 720) = 360: the tops line up, and its bottom is 360 points above the origin.
        Rect frame { double(output.x - originX), double(originY - (output.y + output.height)), double(output.width),
            double(output.height) };
        m_screens.push_back({ frame, frame, output.scale > 0 ? output.scale : 1, output.name });
    }
}

std::optional<Point> OutputLayout::point(const std::string& output, double x, double y) const
{
    auto screen = std::find_if(m_screens.begin(), m_screens.end(), [&](const Screen& each) { return each.name == output; });
    if (screen == m_screens.end())
        return std::nullopt;
    return Point { screen->frame.x + x, screen->frame.maxY() - y };
}

}
