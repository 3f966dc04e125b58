#pragma once

#include "platform/display/Screen.h"

#include <optional>
#include <string>
#include <vector>

namespace dioravel {

// One output as the compositor describes it: its place and size in the compositor's logical
// coordinates (y down, which are our points) and how many buffer pixels it shows per point.
struct OutputPlace {
    std::string name;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    double scale = 1;
};

// The buffer pixels per point of an output whose mode is `modeWidth` x `modeHeight` pixels and
// whose logical size is `width` x `height` points, both above 0. The compositor cuts the logical
// size to whole points (1280 pixels at scale 3 are 426 points, not 426.67), so each side's ratio is
// the scale or a little more: the smaller one holds for both sides, and no side of the buffer made
// at it is longer than the output's.
double pixelsPerPoint(int modeWidth, int modeHeight, int width, int height);

// Turns the compositor's outputs into screens in global points with y up: the origin is the
// bottom-left corner of the primary output, the one at the logical origin, else the first.
class OutputLayout {
public:
    explicit OutputLayout(std::vector<OutputPlace> outputs);

    // Primary first, the others by x, then y.
    const std::vector<Screen>& screens() const { return m_screens; }
    // The global point of a place on the named output, in its surface's coordinates (points
    // from its top-left corner); nothing for an output the layout does not hold.
    std::optional<Point> point(const std::string& output, double x, double y) const;

private:
    std::vector<Screen> m_screens;
};

}
