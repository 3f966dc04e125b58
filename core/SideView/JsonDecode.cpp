/*
 * Turns JSON text into checked C++ values. decodeInto() parses the text and hands the root object
 * to a callback, which can pick keys with field() and convert them with the typed readers. A
 * reader that meets the wrong type throws Failure, which decodeInto() catches and returns as an
 * Error with the same message. The path arguments serve only to name the key in those messages.
 */
#include "core/SideView/JsonDecode.h"

#include <nlohmann/json.hpp>

#include <limits>

namespace dioravel::JsonDecode {

using nlohmann::json;

namespace {

[[noreturn]] void fail(std::string_view path, std::string_view expected)
{
    throw Failure { "\"" + std::string(path) + "\" is not " + std::string(expected) };
}

}

std::string join(std::string_view path, std::string_view key)
{
    return path.empty() ? std::string(key) : std::string(path) + "." + std::string(key);
}

Result<void> decodeInto(std::string_view text, const std::function<void(const json&)>& read)
{
    json root;
    try {
        root = json::parse(text);
    } catch (const json::exception& error) {
        return Error { error.what() };
    }
    if (!root.is_object())
        return Error { "the top level is not an object" };
    try {
        // Only Failure becomes an Error here; a json exception raised inside the callback passes
        // on to the caller.
        read(root);
    } catch (const Failure& failure) {
        return Error { failure.message };
    }
    return {};
}

// The result points into object, so it is valid only while that value lives unchanged.
const json* field(const json& object, std::string_view key, std::string_view path, bool required)
{
    auto found = object.find(key);
    if (found == object.end() || found->is_null()) {
        if (required)
            throw Failure { "\"" + join(path, key) + "\" is missing" };
        return nullptr;
    }
    return &*found;
}

std::string string(const json& value, std::string_view path)
{
    if (!value.is_string())
        fail(path, "a string");
    return value.get<std::string>();
}

std::int64_t integer(const json& value, std::string_view path)
{
    // Checked first because unsigned values also pass is_number_integer(), and 9223372036854775808
    // would come out of get() as a negative number.
    if (value.is_number_unsigned() && value.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
        fail(path, "an integer in range");
    // A value written as 3.0 is a float to the parser and is refused.
    if (!value.is_number_integer())
        fail(path, "an integer");
    return value.get<std::int64_t>();
}

double number(const json& value, std::string_view path)
{
    if (!value.is_number())
        fail(path, "a number");
    return value.get<double>();
}

const json& object(const json& value, std::string_view path)
{
    if (!value.is_object())
        fail(path, "an object");
    return value;
}

std::vector<std::string> strings(const json& value, std::string_view path)
{
    if (!value.is_array())
        fail(path, "an array of strings");
    std::vector<std::string> result;
    // An item that fails is reported under the array's path, without its index.
    for (const auto& item : value)
        result.push_back(string(item, path));
    return result;
}

std::vector<std::int64_t> integers(const json& value, std::string_view path)
{
    if (!value.is_array())
        fail(path, "an array of integers");
    std::vector<std::int64_t> result;
    for (const auto& item : value)
        result.push_back(integer(item, path));
    return result;
}

std::vector<std::vector<double>> numberLists(const json& value, std::string_view path)
{
    if (!value.is_array())
        fail(path, "an array of number arrays");
    std::vector<std::vector<double>> result;
    for (const auto& item : value) {
        if (!item.is_array())
            fail(path, "an array of number arrays");
        auto& numbers = result.emplace_back();
        for (const auto& n : item)
            numbers.push_back(number(n, path));
    }
    return result;
}

}
