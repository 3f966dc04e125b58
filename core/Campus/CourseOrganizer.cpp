/*
 * Runs the two folder moves, out to the campus buildings and back to the side. Both follow one
 * path: begin claims the busy flag, the targets are worked out, folders not yet in place go to the
 * glider, and its callback turns the errors into lines for finish. finish releases the flag,
 * stores the lines and calls done. Listeners are told at both ends, so they can follow the busy
 * state.
 */
#include "core/Campus/CourseOrganizer.h"

#include "core/Campus/CourseMatch.h"
#include "core/Campus/CoursePlan.h"
#include "core/Campus/KestrowMap.h"
#include "core/Campus/ScheduleFile.h"
#include "core/Campus/SideSlots.h"
#include "platform/base/Log.h"

#include <algorithm>
#include <cmath>

namespace dioravel {

namespace {

// Within this of its place in x and in y, a folder does not glide.
constexpr double alreadyThere = 4;
constexpr const char* exampleCode = "CS 201";

// Off by 3 in both directions counts as there; off by 4 in just one does not.
bool closeTo(Point a, Point b) { return std::abs(a.x - b.x) < alreadyThere && std::abs(a.y - b.y) < alreadyThere; }

std::string couldNotMove(const std::string& folder, const std::string& error)
{
    return folder + ": couldn't move it (" + error + ")";
}

}

CourseOrganizer::CourseOrganizer(MainQueue& queue, CourseDesktop& desktop, const KestrowMap& map, std::filesystem::path supportFolder)
    : m_desktop(desktop)
    , m_map(map)
    , m_supportFolder(std::move(supportFolder))
    , m_glider(queue, desktop)
{
}

bool CourseOrganizer::begin(const char* what)
{
    if (m_busy) {
        Log::topic("organize", std::string("folders are still gliding; ") + what + " is not started.");
        return false;
    }
    // Set before the listeners run, so one that asks for another run at this point is refused.
    m_busy = true;
    notify();
    return true;
}

void CourseOrganizer::finish(std::vector<std::string> lines, const Done& done)
{
    // The flag and the lines are settled before anyone is told, so listeners and done see the run
    // as ended. done receives the stored lines by reference and must copy them to keep them past
    // the next run.
    m_busy = false;
    m_lastLines = std::move(lines);
    notify();
    done(m_lastLines);
}

bool CourseOrganizer::organize(std::vector<Course> courses, Done done)
{
    if (!begin("organizing"))
        return false;
    std::optional<Screen> screen = m_desktop.primaryScreen();
    if (!screen) {
        finish({ "No screen." }, done);
        return true;
    }
    std::vector<std::string> lines;
    // Sorting is dealt with before any folder moves. If it cannot be turned off, the run still
    // goes on and the first line tells the user what to do.
    if (m_desktop.sorted()) {
        lines.push_back(m_desktop.stopSorting() ? "Turned off Sort By on the Desktop so the folders can stay put."
                                                : "The Desktop is sorted; turn off View > Sort By so the folders stay put.");
    }
    CoursePlan plan = CoursePlan::make(m_desktop.folderNames(), courses, m_map, *screen, m_desktop.primaryHeight());
    std::vector<FolderGlider::Glide> glides;
    // Set before the glides start, and also when the matched folders turn out to be in place
    // already.
    if (!plan.moves.empty())
        ScheduleFile::setFoldersPlaced(m_supportFolder, true);
    for (const CoursePlan::Move& move : plan.moves) {
        // A folder whose position is unknown starts its glide at the target, so it is still placed
        // there but does not travel across the screen.
        std::optional<Point> at = m_desktop.position(move.folder);
        if (at && closeTo(*at, move.point))
            lines.push_back(move.folder + " is already on " + move.course.building);
        else
            glides.push_back({ move.folder, at.value_or(move.point), move.point, move.course });
    }
    // Unmatched folders do belong to a course, just one without a building on the map, so they
    // keep this line from appearing.
    if (plan.moves.empty() && plan.unmatched.empty()) {
        lines.push_back(std::string("No Desktop folder is named after a course (e.g. \"")
            + (courses.empty() ? exampleCode : courses.front().code) + "\").");
    }
    // The glider takes the glides over, and the callback needs this copy to name the folders and
    // buildings.
    std::vector<FolderGlider::Glide> report = glides;
    m_glider.inTurn(std::move(glides), {},
        [this, lines = std::move(lines), report = std::move(report), unmatched = std::move(plan.unmatched),
            done = std::move(done)](FolderGlider::Errors errors) mutable {
            for (const FolderGlider::Glide& glide : report) {
                auto error = errors.find(glide.folder);
                if (error != errors.end())
                    lines.push_back(couldNotMove(glide.folder, error->second));
                else
                    lines.push_back("Moved " + glide.folder + " \u2192 " + glide.course.building
                        + (glide.course.guessed ? " (usual building)" : ""));
            }
            for (const std::string& folder : unmatched)
                lines.push_back(folder + ": no building on the map for this course");
            finish(std::move(lines), done);
        });
    return true;
}

bool CourseOrganizer::returnToSide(std::vector<Course> courses, Done done)
{
    if (!begin("returning the folders"))
        return false;
    std::optional<Screen> screen = m_desktop.primaryScreen();
    if (!screen) {
        finish({}, done);
        return true;
    }
    // Cleared before the slots are sought, so the marker goes even when no folder has to glide or
    // a glide fails.
    ScheduleFile::setFoldersPlaced(m_supportFolder, false);

    struct CourseFolder {
        CourseDesktop::Item item;
        Course course;
    };
    std::vector<CourseFolder> folders;
    std::vector<Point> others;
    for (const CourseDesktop::Item& item : m_desktop.items()) {
        // The course is copied into the list below because the courses parameter ends with this
        // call, while the glides may run on.
        const Course* course = m_desktop.isFolder(item.name) ? CourseMatch::courseFor(item.name, courses) : nullptr;
        if (course)
            folders.push_back({ item, *course });
        else
            others.push_back(item.position);
    }
    // Slots are handed out from the topmost folder down. The stable sort keeps the Desktop's order
    // for folders at equal height.
    std::stable_sort(folders.begin(), folders.end(),
        [](const CourseFolder& a, const CourseFolder& b) { return a.item.position.y < b.item.position.y; });

    // The screen's top edge with y down: a frame reaching up to 900 under a primary height of 900
    // gives 0.
    double top = m_desktop.primaryHeight() - screen->frame.maxY();
    std::vector<Point> slots = SideSlots::find(others, folders.size(), screen->frame, top);
    std::vector<FolderGlider::Glide> glides;
    // With fewer slots than folders, the lowest folders stay where they are and get no line.
    for (std::size_t i = 0; i < std::min(folders.size(), slots.size()); ++i) {
        if (!closeTo(folders[i].item.position, slots[i]))
            glides.push_back({ folders[i].item.name, folders[i].item.position, slots[i], folders[i].course });
    }
    std::vector<std::string> names;
    for (const FolderGlider::Glide& glide : glides)
        names.push_back(glide.folder);
    m_glider.inTurn(std::move(glides), {}, [this, names = std::move(names), done = std::move(done)](FolderGlider::Errors errors) {
        std::vector<std::string> lines;
        for (const std::string& folder : names) {
            auto error = errors.find(folder);
            lines.push_back(error != errors.end() ? couldNotMove(folder, error->second) : "Moved " + folder + " back to the side");
        }
        finish(std::move(lines), done);
    });
    return true;
}

std::uint64_t CourseOrganizer::addListener(Listener listener)
{
    // Ids count up and are not reused, so an old id cannot remove a newer listener.
    std::uint64_t id = m_nextListener++;
    m_listeners.emplace(id, std::move(listener));
    return id;
}

void CourseOrganizer::removeListener(std::uint64_t id) { m_listeners.erase(id); }

void CourseOrganizer::notify()
{
    // A listener may remove itself.
    std::map<std::uint64_t, Listener> listeners = m_listeners;
    // Going through the copy means that a listener added during this round waits for the next one,
    // and one removed during it may still be called once.
    for (auto& [id, listener] : listeners)
        listener();
}

}
