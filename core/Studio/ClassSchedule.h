#pragma once

#include "platform/base/Result.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace dioravel {

// The course organizer as the studio uses it: the courses of the schedule file, the reading of a
// schedule picture into courses, and the placing of the course folders on the campus map and
// back. Answers come on the main queue. A run without an organizer has the stand-in, which says so.
class ClassSchedule {
public:
    struct Reading {
        std::size_t courses = 0;
        std::size_t onMap = 0; // courses that name a building
    };
    using ReadDone = std::function<void(Result<Reading>)>;
    // The organizer's report, a line per folder or failure.
    using OrganizeDone = std::function<void(std::vector<std::string> lines)>;

    virtual ~ClassSchedule() = default;
    virtual std::size_t courses() const = 0;
    // Reads the picture and, when that works, keeps its courses as the schedule.
    virtual void read(const std::filesystem::path& picture, ReadDone done) = 0;
    virtual void organize(OrganizeDone done) = 0;
    // Brings the course folders of the schedule file back to the side of the screen.
    virtual void returnToSide(OrganizeDone done) = 0;

    static std::unique_ptr<ClassSchedule> notThereYet();
};

}
