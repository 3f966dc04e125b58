#pragma once

#include "core/Campus/Course.h"
#include "core/Campus/ScheduleReader.h"
#include "core/Studio/ClassSchedule.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace dioravel {

class CourseOrganizer;
class HttpStream;
class KestrowMap;
class MainQueue;

// The class schedule kept by the course organizer: the courses of the schedule file, a schedule
// picture read through the hosted model service and saved there, the course folders placed on
// their buildings and brought back. Main thread only.
class CampusSchedule final : public ClassSchedule {
public:
    struct Services {
        ScheduleReader::Service service;
        // The campus map whose buildings a reading names; asked when a reading starts.
        std::function<const KestrowMap&()> map;
        // The organizer over the Desktop's icons; asked when a run starts.
        std::function<CourseOrganizer&()> organizer;
        // Holds the schedule file.
        std::filesystem::path supportFolder;
    };

    // Reads the schedule file's courses.
    CampusSchedule(MainQueue& queue, Services services);
    // A reading under way is cancelled and never answers.
    ~CampusSchedule() override;
    CampusSchedule(const CampusSchedule&) = delete;
    CampusSchedule& operator=(const CampusSchedule&) = delete;

    std::size_t courses() const override { return m_courses.size(); }
    // The courses read replace the schedule (kept in the file too); a failure keeps the old ones.
    void read(const std::filesystem::path& picture, ReadDone done) override;
    // A run of the organizer still under way (folders gliding back) refuses this one, and says so.
    void organize(OrganizeDone done) override;
    // The schedule file is read again: another process may have written it since.
    void returnToSide(OrganizeDone done) override;

private:
    MainQueue& m_queue;
    Services m_services;
    std::vector<Course> m_courses;
    std::shared_ptr<HttpStream> m_reading;
    // Held weakly by the reading's answer.
    std::shared_ptr<CampusSchedule*> m_self;
};

}
