#pragma once

#include "core/Campus/Course.h"
#include "core/Campus/KestrowMap.h"
#include "core/Campus/ScheduleFailure.h"
#include "platform/base/Result.h"

#include <string_view>
#include <vector>

// The hosted model service's answer to a schedule request, read strictly: the courses in the
// answer's order, each building replaced by the map's own name for it.
namespace dioravel::ScheduleReply {

inline constexpr std::size_t errorBodyCharacters = 300;
inline constexpr std::size_t answerCharacters = 120;

// In order: a status other than 200 (http, the body's first characters), a body that is not
// JSON (transport, the parser's own text), a top level that is not an object (unreadable,
// "not JSON"), a refusal, then an answer that is not {"courses": [...]} with every course key
// (unreadable, the answer's first characters).
Result<std::vector<Course>, ScheduleFailure> decode(int status, std::string_view body, const KestrowMap& map);

// Each building becomes the map's form of its name (letter case ignored, the first in map order),
// or empty when the map has no such building.
void matchBuildings(std::vector<Course>& courses, const KestrowMap& map);

}
