#pragma once

#include "platform/base/Result.h"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <string>
#include <vector>

namespace dioravel {

// One course of a class schedule, with the campus building it meets in.
struct Course {
    std::string code; // department and number as written on the schedule
    std::string title;
    // The map's own name of the building, or empty when the course meets in none on the map.
    std::string building;
    std::string room;
    // Other names a Desktop folder for this course may bear.
    std::vector<std::string> aliases;
    // The schedule gave no place: the building is the usual one.
    bool guessed = false;

    friend bool operator==(const Course&, const Course&) = default;

    // All six keys are required with their exact JSON types; other keys are ignored.
    static Result<Course> fromJson(const nlohmann::json& value);
    nlohmann::json toJson() const;
};

// A list of courses from a JSON array: any bad entry fails the whole list.
Result<std::vector<Course>> coursesFromJson(const nlohmann::json& value);

}

template<>
struct std::hash<dioravel::Course> {
    std::size_t operator()(const dioravel::Course& course) const noexcept;
};
