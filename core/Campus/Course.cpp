/*
 * Reads courses from JSON, writes them back and hashes them. Reading is strict and reports the
 * first problem as an error value, while toJson writes the same six keys with the types that
 * fromJson demands, so its output can be read again. A new field has to be added to reading,
 * writing and the hash together.
 */
#include "core/Campus/Course.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <utility>

namespace dioravel {

using nlohmann::json;

namespace {

// A missing key and a wrong type share one message: a numeric room gives "room" is missing or not
// a string.
Error courseKeyError(const char* key, const char* type)
{
    return Error { std::string("\"") + key + "\" is missing or not " + type };
}

}

Result<Course> Course::fromJson(const json& value)
{
    if (!value.is_object())
        return Error { "a course is not an object" };
    Course course;
    const std::pair<const char*, std::string*> texts[] = {
        { "code", &course.code }, { "title", &course.title }, { "building", &course.building }, { "room", &course.room }
    };
    for (auto [key, field] : texts) {
        // find reports a missing key as end, whereas operator[] on a const object requires the key
        // to exist.
        auto found = value.find(key);
        if (found == value.end() || !found->is_string())
            return courseKeyError(key, "a string");
        *field = found->get<std::string>();
    }
    auto aliases = value.find("aliases");
    if (aliases == value.end() || !aliases->is_array())
        return courseKeyError("aliases", "a list");
    for (const json& alias : *aliases) {
        if (!alias.is_string())
            return courseKeyError("aliases", "a list of strings");
        course.aliases.push_back(alias.get<std::string>());
    }
    auto guessed = value.find("guessed");
    // The numbers 0 and 1 are refused here, as JSON keeps them apart from booleans.
    if (guessed == value.end() || !guessed->is_boolean())
        return courseKeyError("guessed", "true or false");
    course.guessed = guessed->get<bool>();
    return course;
}

json Course::toJson() const
{
    return json { { "code", code }, { "title", title }, { "building", building }, { "room", room },
        { "aliases", aliases }, { "guessed", guessed } };
}

Result<std::vector<Course>> coursesFromJson(const json& value)
{
    if (!value.is_array())
        return Error { "not a list of courses" };
    std::vector<Course> courses;
    for (std::size_t index = 0; index < value.size(); ++index) {
        Result<Course> course = Course::fromJson(value[index]);
        // The index counts from 0, so a fault in the third entry is reported as "course 2: ...".
        if (!course)
            return Error { "course " + std::to_string(index) + ": " + course.error().message };
        courses.push_back(std::move(course).value());
    }
    return courses;
}

}

std::size_t std::hash<dioravel::Course>::operator()(const dioravel::Course& course) const noexcept
{
    // Boost's combine: the fields in order, the alias count before the aliases.
    std::size_t seed = 0;
    // Each step depends on the seed so far, so the order of the fields matters. The arithmetic is
    // unsigned and wraps on overflow.
    auto mix = [&seed](std::size_t value) { seed ^= value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2); };
    std::hash<std::string> text;
    for (const std::string* field : { &course.code, &course.title, &course.building, &course.room })
        mix(text(*field));
    mix(course.aliases.size());
    for (const std::string& alias : course.aliases)
        mix(text(alias));
    mix(course.guessed);
    return seed;
}
