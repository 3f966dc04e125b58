#pragma once

#include "core/Campus/Course.h"

#include <span>
#include <string>
#include <string_view>

// Which course a Desktop folder is named after.
namespace dioravel::CourseMatch {

// Upper case with everything but letters and numbers removed: "cs-201 (lab)" is "CS201LAB".
std::string normalized(std::string_view text);

// The course whose code or alias the folder's name equals or begins with (not followed by a
// number, so "CS 2010" is not "CS 201"), in the match form; names shorter than three characters
// never match. The longest match wins, ties going to the earlier course and name. None: no match.
const Course* courseFor(std::string_view folderName, std::span<const Course> courses);

}
