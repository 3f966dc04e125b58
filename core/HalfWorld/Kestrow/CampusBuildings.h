#pragma once

#include "platform/base/Result.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <vector>

namespace dioravel {

// One named building of the campus's "buildings.json", in map pixels.
struct CampusBuilding {
    std::string name;
    // The centre.
    double x = 0;
    double y = 0;
    int w = 0;
    int h = 0;

    friend bool operator==(const CampusBuilding&, const CampusBuilding&) = default;
};

namespace CampusBuildings {

// A whole number that fits an int, written as 12 or as 12.0; a fraction is refused.
std::optional<int> wholeNumber(const nlohmann::json& value);

// The "buildings" list of the file's root object, in file order: every entry needs "name" (text),
// "x" and "y" (numbers) and "w" and "h" (whole numbers, 12.0 counts); any bad entry fails the whole
// list, with what is wrong and the entry's index.
Result<std::vector<CampusBuilding>> decode(const nlohmann::json& root);

}

}
