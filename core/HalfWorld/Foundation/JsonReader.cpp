/*
 * Checks single JSON values strictly and keeps the first failure met while an object's members are
 * read. The value readers return an error for a wrong type; the reader's templates find a member,
 * decode it and hand failures to fail, so finish can report the earliest one.
 */
#include "core/HalfWorld/Foundation/JsonReader.h"

#include <limits>

namespace dioravel {

namespace JsonValue {

Result<std::string> string(const nlohmann::json& value)
{
    if (!value.is_string())
        return Error { "expected a string" };
    return value.get<std::string>();
}

Result<int> integer(const nlohmann::json& value)
{
    // Parsed non-negative integers are stored unsigned, so their upper limit is checked here
    // before narrowing: 2147483647 passes and 2147483648 fails.
    if (value.is_number_unsigned()) {
        if (value.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<int>::max()))
            return Error { "integer out of range" };
        return int(value.get<std::uint64_t>());
    }
    if (!value.is_number_integer())
        return Error { "expected an integer" };
    auto number = value.get<std::int64_t>();
    if (number < std::numeric_limits<int>::min())
        return Error { "integer out of range" };
    return int(number);
}

Result<std::uint64_t> unsignedInteger(const nlohmann::json& value)
{
    // A parsed -1 is stored signed and 1.0 as floating point, so both fail.
    if (!value.is_number_unsigned())
        return Error { "expected a non-negative integer" };
    return value.get<std::uint64_t>();
}

Result<double> real(const nlohmann::json& value)
{
    if (!value.is_number())
        return Error { "expected a number" };
    return value.get<double>();
}

Result<bool> boolean(const nlohmann::json& value)
{
    if (!value.is_boolean())
        return Error { "expected true or false" };
    return value.get<bool>();
}

Result<RGBA> colour(const nlohmann::json& value)
{
    if (!value.is_string())
        return Error { "bad colour " + value.dump() };
    const auto& text = value.get_ref<const std::string&>();
    if (std::optional<RGBA> read = RGBA::fromHex(text))
        return *read;
    return Error { "bad colour " + text };
}

}

// Only a reference is kept, so the JSON must outlive the reader.
JsonReader::JsonReader(const nlohmann::json& object)
    : m_object(object)
{
    if (!object.is_object())
        fail("expected an object");
}

void JsonReader::fail(std::string message)
{
    if (!m_failure)
        m_failure = Error { std::move(message) };
}

const nlohmann::json* JsonReader::find(std::string_view key) const
{
    // The constructor has already recorded this failure, so the missing keys reported afterwards
    // cannot replace it.
    if (!m_object.is_object())
        return nullptr;
    auto member = m_object.find(key);
    if (member == m_object.end() || member->is_null())
        return nullptr;
    return &*member;
}

}
