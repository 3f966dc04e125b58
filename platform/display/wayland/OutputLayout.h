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
