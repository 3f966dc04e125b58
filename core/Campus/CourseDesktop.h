#pragma once

#include "platform/display/Screen.h"
#include "platform/stage/Geometry.h"

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace dioravel {

class DesktopHost;

// The Desktop as the course organizer moves it. Positions here are Desktop positions: icon
// centres in top-left global coordinates (y down from the primary screen's top edge), as the
// campus map gives its points. Main thread only.
class CourseDesktop {
public:
    struct Item {
        std::string name;
        Point position;
    };
    // Shows an icon at a point (y up) for a moment, without keeping it there.
    using Show = std::function<void(const std::string& name, Point centre)>;

    // Both must outlive the object. Without `show`, every in-between step of a glide is kept.
    CourseDesktop(DesktopHost& host, std::function<std::vector<Screen>()> screens, Show show = {});

    // The screen whose frame starts at (0, 0), else the first; none without screens.
    std::optional<Screen> primaryScreen() const;
    double primaryHeight() const;

    // The Desktop folder's folders (not hidden), sorted by name in byte order.
    std::vector<std::string> folderNames() const;
    bool isFolder(const std::string& name) const;

    bool sorted() const;
    // Whether the Desktop reads as not sorted afterwards.
    bool stopSorting();

    // Every icon, in the Desktop's order.
    std::vector<Item> items() const;
    std::optional<Point> position(const std::string& name) const;
    // Kept at the point rounded to whole points (halves away from zero); the error text when not.
    std::optional<std::string> move(const std::string& name, Point to);
    // One step of a glide: each icon at its point cut to whole points. In-between steps are only
    // shown; the last is kept, and the names it could not keep come back with their errors.
    std::map<std::string, std::string> step(const std::vector<std::string>& names, const std::vector<Point>& points, bool keep);

private:
    Point flipped(Point point) const { return { point.x, primaryHeight() - point.y }; }

    DesktopHost& m_host;
    std::function<std::vector<Screen>()> m_screens;
    Show m_show;
};

}
