#pragma once

#include <nlohmann/json.hpp>
#include <optional>

namespace dioravel::JsonWriter {

// An absent optional is left out, never written as null.
template<typename T>
void putIfPresent(nlohmann::json& object, const char* key, const std::optional<T>& value)
{
    if (value)
        object[key] = *value;
}

}
