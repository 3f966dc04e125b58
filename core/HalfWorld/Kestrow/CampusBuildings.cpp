/*
 * Reads the campus building list from parsed JSON, checking each field before converting it, so
 * that bad input comes back as an Error and not as a JSON exception. The first bad entry ends the
 * decoding, and the buildings read before it are dropped.
 */
#include "core/HalfWorld/Kestrow/CampusBuildings.h"

#include <nlohmann/json.hpp>

#include <climits>
#include <cmath>
#include <utility>

namespace dioravel::CampusBuildings {

namespace {

using nlohmann::json;

Result<CampusBuilding> decodeBuilding(const json& entry, std::size_t index)
{
    auto failure = [&](const std::string& what) {
        return Error { "building " + std::to_string(index) + ": " + what };
    };
    if (!entry.is_object())
        return failure("not an object");
    CampusBuilding building;
    auto name = entry.find("name");
    if (name == entry.end() || !name->is_string())
        return failure("\"name\" is missing or not a string");
    building.name = name->get<std::string>();
    // Each pair ties a JSON key to the member it fills, so both coordinates share one check and
    // one message.
    for (auto [key, field] : { std::pair { "x", &building.x }, std::pair { "y", &building.y } }) {
        auto value = entry.find(key);
        if (value == entry.end() || !value->is_number())
            return failure(std::string("\"") + key + "\" is missing or not a number");
        *field = value->get<double>();
    }
    for (auto [key, field] : { std::pair { "w", &building.w }, std::pair { "h", &building.h } }) {
        auto value = entry.find(key);
        std::optional<int> whole = value == entry.end() ? std::nullopt : wholeNumber(*value);
        if (!whole)
            return failure(std::string("\"") + key + "\" is missing or not a whole number");
        *field = *whole;
    }
    return building;
}

}

std::optional<int> wholeNumber(const json& value)
{
    if (!value.is_number())
        return std::nullopt;
    double number = value.get<double>();
    // Only floats need the fraction test: 12.0 passes and 12.5 is refused.
    if (value.is_number_float() && number != std::floor(number))
        return std::nullopt;
    // Checked before the cast, since converting an out-of-range double to int is undefined; the
    // negated form also refuses NaN.
    if (!(number >= INT_MIN && number <= INT_MAX))
        return std::nullopt;
    return int(number);
}

Result<std::vector<CampusBuilding>> decode(const json& root)
{
    auto list = root.find("buildings");
    // A root that is not an object also ends here, because find then returns end().
    if (list == root.end() || !list->is_array())
        return Error { "\"buildings\" is missing or not a list" };
    std::vector<CampusBuilding> buildings;
    for (std::size_t index = 0; index < list->size(); ++index) {
        auto building = decodeBuilding((*list)[index], index);
        if (!building)
            return building.error();
        // Moves the value out of the result, which is not used again.
        buildings.push_back(std::move(building).value());
    }
    return buildings;
}

}
