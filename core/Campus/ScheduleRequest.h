#pragma once

#include "core/Campus/SchedulePicture.h"

#include <nlohmann/json_fwd.hpp>

#include <span>
#include <string>

// The one request that reads a schedule picture: the hosted model service is shown the picture
// with a fixed prompt and the map's building names, and answers in a fixed JSON form.
namespace dioravel::ScheduleRequest {

inline constexpr int maxTokens = 16000;
inline constexpr double timeoutSeconds = 180;

// HAVRELLE_SCHEDULE_MODEL when present (even empty), else the default model; fixed on first use.
const std::string& model();
// The JSON schema the answer must follow: {"courses": [course, ...]}, every course key required.
const nlohmann::json& schema();
// The instructions, ending with "Buildings on the map:" and a line feed, then the names one a
// line, with no line feed after the last.
std::string prompt(std::span<const std::string> buildingNames);
// Compact JSON: the model, the picture first and then the prompt.
std::string body(const SchedulePicture& picture, std::span<const std::string> buildingNames);

}
