#pragma once

#include "core/Campus/Course.h"
#include "core/Campus/CourseDesktop.h"
#include "core/Campus/FolderGlider.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace dioravel {

class KestrowMap;
class MainQueue;

// Places the Desktop's course folders on their buildings of the campus map, one glide after
// another, and brings them back to a column at the side. One run at a time: a request while a
// run is under way is refused with a log line, so no two runs drive the same icons. Each run
// reports readable lines, kept for the studio until the next run ends. Main thread only.
class CourseOrganizer {
public:
    using Done = std::function<void(const std::vector<std::string>& lines)>;

    // All must outlive the organizer. `supportFolder` holds the schedule file and the
    // folders-placed marker.
    CourseOrganizer(MainQueue& queue, CourseDesktop& desktop, const KestrowMap& map, std::filesystem::path supportFolder);

    // Each returns false, logs a line and never calls `done` while a run is under way. Otherwise
    // `done` gets the run's lines once on the main thread: before the call returns when nothing
    // has to glide, else after the last glide's check.
    bool organize(std::vector<Course> courses, Done done);
    // Takes the marker away at once, whatever follows.
    bool returnToSide(std::vector<Course> courses, Done done);

    bool busy() const { return m_busy; }
    // The lines of the last run that ended.
    const std::vector<std::string>& lastLines() const { return m_lastLines; }

    // Called when a run starts and when it ends (its lines are kept by then).
    using Listener = std::function<void()>;
    std::uint64_t addListener(Listener listener);
    void removeListener(std::uint64_t id);

private:
    bool begin(const char* what);
    void finish(std::vector<std::string> lines, const Done& done);
    void notify();

    CourseDesktop& m_desktop;
    const KestrowMap& m_map;
    std::filesystem::path m_supportFolder;
    FolderGlider m_glider;
    bool m_busy = false;
    std::vector<std::string> m_lastLines;
    std::uint64_t m_nextListener = 1;
    std::map<std::uint64_t, Listener> m_listeners;
};

}
