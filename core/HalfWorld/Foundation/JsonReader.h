#pragma once

#include "core/HalfWorld/Foundation/RGBA.h"
#include "core/HalfWorld/Foundation/RawValue.h"
#include "platform/base/Result.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dioravel {

// Strict readers of one JSON value each: integers must be JSON integers within int, reals any
// number, Booleans true or false, colours strings in RGBA::fromHex form.
namespace JsonValue {

Result<std::string> string(const nlohmann::json& value);
Result<int> integer(const nlohmann::json& value);
Result<std::uint64_t> unsignedInteger(const nlohmann::json& value);
Result<double> real(const nlohmann::json& value);
Result<bool> boolean(const nlohmann::json& value);
// Fails with "bad colour " and the text as read.
Result<RGBA> colour(const nlohmann::json& value);

// A kind stored as one of its raw-value texts.
template<typename Kind>
Result<Kind> kind(const nlohmann::json& value)
{
    if (!value.is_string())
        return Error { "expected a string" };
    if (std::optional<Kind> read = fromRawValue<Kind>(value.get_ref<const std::string&>()))
        return *read;
    return Error { "unknown value " + value.dump() };
}

template<typename T>
Result<std::vector<T>> array(const nlohmann::json& value, Result<T> (*element)(const nlohmann::json&))
{
    if (!value.is_array())
        return Error { "expected an array" };
    std::vector<T> items;
    items.reserve(value.size());
    for (const nlohmann::json& item : value) {
        Result<T> read = element(item);
        if (!read)
            return read.error();
        items.push_back(std::move(read).value());
    }
    return items;
}

}

// Reads the members of one JSON object, keeping the first failure; a caller reads every field
// and then asks finish() for the value or the failure.
class JsonReader {
public:
    explicit JsonReader(const nlohmann::json& object);

    // A missing or null key fails.
    template<typename T>
    T read(std::string_view key, Result<T> (*decode)(const nlohmann::json&))
    {
        const nlohmann::json* member = find(key);
        if (!member) {
            fail(std::string("missing key \"").append(key) + "\"");
            return T {};
        }
        return take(key, decode(*member));
    }

    // A missing or null key is absent.
    template<typename T>
    std::optional<T> readOptional(std::string_view key, Result<T> (*decode)(const nlohmann::json&))
    {
        const nlohmann::json* member = find(key);
        if (!member)
            return std::nullopt;
        return take(key, decode(*member));
    }

    template<typename T>
    std::vector<T> readArray(std::string_view key, Result<T> (*element)(const nlohmann::json&))
    {
        const nlohmann::json* member = find(key);
        if (!member) {
            fail(std::string("missing key \"").append(key) + "\"");
            return {};
        }
        return take(key, JsonValue::array(*member, element));
    }

    template<typename T>
    std::optional<std::vector<T>> readOptionalArray(std::string_view key, Result<T> (*element)(const nlohmann::json&))
    {
        const nlohmann::json* member = find(key);
        if (!member)
            return std::nullopt;
        return take(key, JsonValue::array(*member, element));
    }

    void fail(std::string message);
    bool ok() const { return !m_failure; }

    template<typename T>
    Result<T> finish(T value) const
    {
        if (m_failure)
            return *m_failure;
        return value;
    }

private:
    const nlohmann::json* find(std::string_view key) const;

    template<typename T>
    T take(std::string_view key, Result<T> read)
    {
        if (read)
            return std::move(read).value();
        fail(read.error().message + " at \"" + std::string(key) + "\"");
        return T {};
    }

    const nlohmann::json& m_object;
    std::optional<Error> m_failure;
};

}
