/*
 * Keeps the courses in memory, loaded from the schedule file at construction and replaced when a
 * picture reading succeeds. Organizing works from that list, while returning to the side loads the
 * file afresh. A reading's answer reaches the object through a weak pointer, so it does nothing
 * once the object is gone.
 */
#include "core/Studio/CampusSchedule.h"

#include "core/Campus/CourseOrganizer.h"
#include "core/Campus/ScheduleFile.h"
#include "platform/base/Log.h"
#include "platform/net/HttpStream.h"

#include <algorithm>

namespace dioravel {

CampusSchedule::CampusSchedule(MainQueue& queue, Services services)
    : m_queue(queue)
    , m_services(std::move(services))
    , m_courses(ScheduleFile::load(m_services.supportFolder))
    , m_self(std::make_shared<CampusSchedule*>(this))
{
}

CampusSchedule::~CampusSchedule()
{
    // Dropped before the cancel, so an answer that came during it would find no schedule and
    // leave.
    m_self.reset();
    if (m_reading)
        m_reading->cancel();
}

void CampusSchedule::read(const std::filesystem::path& picture, ReadDone done)
{
    auto answered = [self = std::weak_ptr<CampusSchedule*>(m_self), done = std::move(done)](
                        Result<std::vector<Course>, ScheduleFailure> result) {
        auto schedule = self.lock();
        if (!schedule)
            return;
        CampusSchedule& me = **schedule;
        // Cleared before done runs, so that a reading started from within done is not dropped here
        // afterwards.
        me.m_reading.reset();
        if (!result.ok()) {
            done(Error { result.error().description() });
            return;
        }
        me.m_courses = std::move(result).value();
        // The courses stay for this run even when the file cannot keep them.
        if (Result<void> saved = ScheduleFile::save(me.m_services.supportFolder, me.m_courses); !saved)
            Log::topic("organize", "couldn't save the schedule: " + saved.error().message);
        auto onMap = std::count_if(me.m_courses.begin(), me.m_courses.end(), [](const Course& course) { return !course.building.empty(); });
        done(Reading { me.m_courses.size(), std::size_t(onMap) });
    };
    m_reading = ScheduleReader::read(m_queue, m_services.service, picture, m_services.map(), std::move(answered));
}

void CampusSchedule::organize(OrganizeDone done)
{
    // Passed by copy, not moved, so that done can still be called when the run is refused.
    if (!m_services.organizer().organize(m_courses, done))
        done({ "Folders are still gliding; organizing is not started." });
}

void CampusSchedule::returnToSide(OrganizeDone done)
{
    m_services.organizer().returnToSide(ScheduleFile::load(m_services.supportFolder), std::move(done));
}

}
