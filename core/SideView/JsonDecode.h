#pragma once

#include "platform/base/Result.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Strict reading of the side-view manifests: a known key of the wrong JSON type, or a missing or
// null required key, is a failure that names the key; a null optional key counts as absent.
namespace dioravel::JsonDecode {

// Thrown by the readers below and turned into a Result by decode().
struct Failure {
    std::string message;
};

// Parses text as one JSON object and reads it; the error is the parser's or a reader's message.
template<typename T>
Result<T> decode(std::string_view text, const std::function<T(const nlohmann::json&)>& read);

// The value under key, or nullptr when it is absent or null (a failure when required).
const nlohmann::json* field(const nlohmann::json& object, std::string_view key, std::string_view path, bool required);

std::string string(const nlohmann::json& value, std::string_view path);
std::int64_t integer(const nlohmann::json& value, std::string_view path);
double number(const nlohmann::json& value, std::string_view path);
const nlohmann::json& object(const nlohmann::json& value, std::string_view path);
std::vector<std::string> strings(const nlohmann::json& value, std::string_view path);
std::vector<std::int64_t> integers(const nlohmann::json& value, std::string_view path);
std::vector<std::vector<double>> numberLists(const nlohmann::json& value, std::string_view path);

// "parent.key", or "key" at the top.
std::string join(std::string_view path, std::string_view key);

// Implementation of decode(), shared by every T.
Result<void> decodeInto(std::string_view text, const std::function<void(const nlohmann::json&)>& read);

template<typename T>
Result<T> decode(std::string_view text, const std::function<T(const nlohmann::json&)>& read)
{
    std::optional<T> value;
    auto status = decodeInto(text, [&](const nlohmann::json& root) { value = read(root); });
    if (!status)
        return status.error();
    return std::move(*value);
}

}
