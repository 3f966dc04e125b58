#pragma once

#include "core/Campus/Course.h"
#include "core/Campus/KestrowMap.h"
#include "platform/display/Screen.h"
#include "platform/stage/Geometry.h"

#include <span>
#include <string>
#include <vector>

namespace dioravel {

// Where each course folder goes on the campus map: a building's folders stand in one row 86
// points apart, centred on the building, held inside the screen. Desktop positions (y down).
struct CoursePlan {
    static constexpr double rowSpacing = 86;
    static constexpr double sideMargin = 48;
    static constexpr double topBottomMargin = 60;

    struct Move {
        std::string folder;
        Course course;
        Point point;

        friend bool operator==(const Move&, const Move&) = default;
    };

    // Grouped by building as the course writes it, groups in name order, each group's folders
    // in name order.
    std::vector<Move> moves;
    // Folders named after a course with no building on the map, in name order.
    std::vector<std::string> unmatched;

    // `folders` are the Desktop's folder names; those named after no course are left alone.
    static CoursePlan make(std::vector<std::string> folders, std::span<const Course> courses, const KestrowMap& map,
        const Screen& screen, double primaryHeight);
};

}
