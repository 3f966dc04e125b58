/*
 * Translates between the organizer's points, with y down from the primary screen's top, and the
 * Desktop host's, with y up. Reads flip the host's answer and writes flip the point before handing
 * it over. Screens are asked for anew at each flip, so a changed layout counts at once.
 */
#include "core/Campus/CourseDesktop.h"

#include "platform/desktop/DesktopFolder.h"
#include "platform/desktop/DesktopHost.h"

#include <algorithm>
#include <cmath>

namespace dioravel {

CourseDesktop::CourseDesktop(DesktopHost& host, std::function<std::vector<Screen>()> screens, Show show)
    : m_host(host)
    , m_screens(std::move(screens))
    , m_show(std::move(show))
{
}

std::optional<Screen> CourseDesktop::primaryScreen() const
{
    std::vector<Screen> screens = m_screens();
    auto origin = std::find_if(screens.begin(), screens.end(), [](const Screen& s) { return s.frame.x == 0 && s.frame.y == 0; });
    if (origin != screens.end())
        return *origin;
    if (screens.empty())
        return std::nullopt;
    return screens.front();
}

// The qualified name is needed because this member hides the free function.
double CourseDesktop::primaryHeight() const { return dioravel::primaryHeight(m_screens()); }

std::vector<std::string> CourseDesktop::folderNames() const
{
    std::vector<std::string> names;
    // A folder that cannot be listed gives no names, just like an empty one.
    for (const DesktopEntry& entry : DesktopFolder(m_host.folder()).list().value_or(std::vector<DesktopEntry> {})) {
        if (entry.isFolder)
            names.push_back(entry.name);
    }
    return names;
}

bool CourseDesktop::isFolder(const std::string& name) const
{
    std::optional<std::filesystem::path> file = m_host.resolve(name);
    // The resolved file must bear exactly this name, not merely be what the host finds for it.
    return file && file->filename() == name && DesktopFolder::isFolder(*file);
}

bool CourseDesktop::sorted() const { return m_host.arrangement() != Arrangement::notArranged; }

bool CourseDesktop::stopSorting()
{
    m_host.setNotArranged();
    // Reads the arrangement back, so a host that kept its sorting is noticed.
    return !sorted();
}

std::vector<CourseDesktop::Item> CourseDesktop::items() const
{
    std::vector<Item> items;
    // With a primary height of 900, a centre at y 860 in the host's terms becomes 40.
    for (const IconFrame& icon : m_host.iconFrames())
        items.push_back({ icon.name, flipped({ icon.frame.midX(), icon.frame.midY() }) });
    return items;
}

std::optional<Point> CourseDesktop::position(const std::string& name) const
{
    std::optional<Point> centre = m_host.position(name);
    if (!centre)
        return std::nullopt;
    return flipped(*centre);
}

std::optional<std::string> CourseDesktop::move(const std::string& name, Point to)
{
    // Rounding comes before the flip: with a height of 900, y 100.5 becomes 101 and then 799,
    // while the other order would give 800.
    return m_host.setPosition(name, flipped({ std::round(to.x), std::round(to.y) }));
}

std::map<std::string, std::string> CourseDesktop::step(const std::vector<std::string>& names, const std::vector<Point>& points, bool keep)
{
    std::map<std::string, std::string> errors;
    for (std::size_t i = 0; i < std::min(names.size(), points.size()); ++i) {
        Point centre = flipped({ std::trunc(points[i].x), std::trunc(points[i].y) });
        // Without a show function, in-between steps fall through to setPosition and can report
        // errors too.
        if (!keep && m_show) {
            m_show(names[i], centre);
        } else if (std::optional<std::string> error = m_host.setPosition(names[i], centre)) {
            errors.emplace(names[i], *error);
        }
    }
    return errors;
}

}
