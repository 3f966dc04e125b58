/*
 * Runs callback-driven work as plain blocking calls: runOrganizer() and readPicture() start an
 * operation, run the shared main queue until the callback stores its result and quits it, then
 * return that result. organize() first settles the courses, from a picture or the saved schedule,
 * then the world to show, then tells running copies, and places the folders last. returnFolders()
 * goes straight to the organizer with the saved courses.
 */
#include "core/App/Tools/CourseModes.h"

#include "core/App/Settings/AppPaths.h"
#include "core/App/Settings/VoiceMood.h"
#include "core/App/Settings/WallpaperWorld.h"
#include "core/App/Studio/StudioHost.h"
#include "core/App/Tools/OtherWallpapers.h"
#include "core/Campus/CourseDesktop.h"
#include "core/Campus/CourseOrganizer.h"
#include "core/Campus/KestrowMap.h"
#include "core/Campus/ScheduleFile.h"
#include "core/Campus/ScheduleReader.h"
#include "core/Campus/ScheduleRequest.h"
#include "platform/base/Log.h"
#include "platform/desktop/Desktop.h"
#include "platform/display/Display.h"
#include "platform/files/Defaults.h"
#include "platform/notify/NoteCentre.h"
#include "platform/notify/NoteFolder.h"
#include "platform/runloop/MainQueue.h"

#include <chrono>
#include <thread>

namespace dioravel::CourseModes {

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

// Time for a running copy to switch to the campus map.
constexpr std::chrono::seconds switchPause { 1 };
using Run = bool (CourseOrganizer::*)(std::vector<Course>, CourseOrganizer::Done);

// The Desktop as the wallpaper shows it, on this process's own screens; its icons glide in
// memory and keep their last places in the shared positions file.
Lines runOrganizer(Run run, std::vector<Course> courses)
{
    MainQueue& queue = MainQueue::shared();
    std::unique_ptr<Display> display = Display::open(queue);
    Desktop::Services services;
    // Without a display the list of screens is empty and the run still goes on. The lambda holds
    // `display` by reference, so it is declared before the desktop objects that use it and
    // destroyed after them.
    services.screens = [&display] { return display ? display->screens() : std::vector<Screen> {}; };
    Result<DesktopFolder> folder = DesktopFolder::locate();
    if (!folder)
        return { folder.error().message };
    Desktop own(std::move(*folder), std::make_unique<DesktopPositions>(DesktopPositions::defaultFile()), services);
    own.reload();
    CourseDesktop desktop(own, services.screens, [&own](const std::string& name, Point centre) { own.showAt(name, centre); });
    CourseOrganizer organizer(queue, desktop, KestrowMap::shared(), AppPaths::dataFolder());
    // Empty means no report yet, which differs from a report with no lines.
    std::optional<Lines> lines;
    (organizer.*run)(std::move(courses), [&lines, &queue](const Lines& reported) {
        lines = reported;
        queue.quit();
    });
    // The callback may already have come during the call above. The queue is run only when it has
    // not, as its quit() is what ends the wait.
    if (!lines)
        queue.run();
    return lines.value_or(Lines {});
}

std::string courseLine(const Course& course)
{
    // A guessed course reads "  MATH 101  Calculus  ->  Hall 12  [usual]"; one without a building
    // has "(not on the map)" in place of "Hall".
    return "  " + course.code + "  " + course.title + "  ->  " + (course.building.empty() ? "(not on the map)" : course.building)
        + " " + course.room + (course.guessed ? "  [usual]" : "");
}

// The picture read into courses on the main queue; none after printing why not.
std::optional<std::vector<Course>> readPicture(const fs::path& image)
{
    Log::line("Reading " + image.string() + " with " + ScheduleRequest::model() + "...");
    MainQueue& queue = MainQueue::shared();
    ScheduleReader::Service service { ScheduleReader::Service::configuredURL(), [] { return VoiceMood::providedKey(); } };
    std::optional<Result<std::vector<Course>, ScheduleFailure>> outcome;
    auto exchange = ScheduleReader::read(queue, service, image, KestrowMap::shared(), [&outcome, &queue](auto result) {
        outcome = std::move(result);
        queue.quit();
    });
    // Blocks here until the callback above has stored the outcome, success or failure, and quit
    // the queue.
    queue.run();
    if (!outcome->ok()) {
        Log::line("Couldn't read the schedule: " + outcome->error().description());
        return std::nullopt;
    }
    return std::move(*outcome).value();
}

}

// The courses come from the saved schedule, so a picture that organize() read and saved earlier
// decides which folders are brought back.
Lines returnFolders() { return runOrganizer(&CourseOrganizer::returnToSide, ScheduleFile::load(AppPaths::dataFolder())); }

int organize(const std::optional<fs::path>& scheduleImage, const fs::path& program)
{
    const fs::path support = AppPaths::dataFolder();
    std::vector<Course> courses = ScheduleFile::load(support);
    if (scheduleImage) {
        // A picture that cannot be read ends the run before anything changes: the saved schedule,
        // the world and the folders stay as they were.
        std::optional<std::vector<Course>> read = readPicture(*scheduleImage);
        if (!read)
            return 1;
        courses = std::move(*read);
        // A failed save is only reported. The courses in memory still serve this run, but a later
        // run loads what the file held before.
        if (Result<void> saved = ScheduleFile::save(support, courses); !saved)
            Log::line("Couldn't save the schedule: " + saved.error().message);
    }
    for (const Course& course : courses)
        Log::line(courseLine(course));
    // The next start shows the campus map, unless a running copy owns the choice.
    if (OtherWallpapers::find(program).empty())
        WallpaperWorld::setCurrent(Defaults::shared(), WallpaperWorld::kestrowMap());
    // A running copy shows the campus map before the folders glide onto it.
    Result<int> told = NoteCentre::post(NoteFolder::standard(), { std::string(StudioHost::showWorldNote), std::string(WallpaperWorld::kestrowMapId) });
    // Neither outcome stops the placement. A failed post is logged, and the pause is taken only
    // when the returned count is above zero, since otherwise no running copy has to switch maps
    // first.
    if (!told)
        Log::line("Couldn't tell the running wallpaper to show the campus map: " + told.error().message);
    else if (*told > 0)
        std::this_thread::sleep_for(switchPause);
    for (const std::string& line : runOrganizer(&CourseOrganizer::organize, std::move(courses)))
        Log::line("  " + line);
    // Only an unreadable picture gives status 1; trouble met by the organizer shows up in its
    // printed lines, not in the status.
    return 0;
}

}
