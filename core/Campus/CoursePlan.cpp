/*
 * Turns folder names into icon positions in one pass. Each name is matched to a course and filed
 * under that course's building, then every group is spread in a row around the building's screen
 * point. A folder whose course has no building on the map is reported as unmatched instead of
 * placed.
 */
#include "core/Campus/CoursePlan.h"

#include "core/Campus/CourseMatch.h"

#include <algorithm>
#include <map>
#include <utility>

namespace dioravel {

CoursePlan CoursePlan::make(std::vector<std::string> folders, std::span<const Course> courses, const KestrowMap& map,
    const Screen& screen, double primaryHeight)
{
    std::sort(folders.begin(), folders.end());
    CoursePlan plan;
    // Keyed by the building as the course writes it: two spellings of one building are two rows.
    std::map<std::string, std::vector<std::pair<std::string, const Course*>>> groups;
    for (const std::string& folder : folders) {
        const Course* course = CourseMatch::courseFor(folder, courses);
        if (!course)
            continue;
        if (!course->building.empty() && map.building(course->building))
            groups[course->building].emplace_back(folder, course);
        else
            plan.unmatched.push_back(folder);
    }
    const Rect& frame = screen.frame;
    // Screen frames measure y upwards, so this gives the frame's upper edge as a distance down
    // from the primary screen's top.
    double top = primaryHeight - frame.maxY();
    for (const auto& [name, members] : groups) {
        // Not null: only names the map found were grouped.
        const KestrowMap::Building& building = *map.building(name);
        Point centre = map.screenPoint(building.x, building.y, screen, primaryHeight);
        // Three folders get the offsets -86, 0 and 86; two get -43 and 43.
        double half = double(members.size() - 1) / 2;
        for (std::size_t k = 0; k < members.size(); ++k) {
            double x = centre.x + (double(k) - half) * rowSpacing;
            // The upper bound wins on a screen too small for both.
            x = std::min(frame.maxX() - sideMargin, std::max(x, frame.x + sideMargin));
            double y = std::min(top + frame.height - topBottomMargin, std::max(centre.y, top + topBottomMargin));
            plan.moves.push_back({ members[k].first, *members[k].second, { x, y } });
        }
    }
    return plan;
}

}
