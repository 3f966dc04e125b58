/*
 * Reads typed values out of JSON, with an error message in place of a value of the wrong kind or
 * range. The JsonValue functions convert single values, while a JsonReader walks nested objects
 * and lets the caller read on after a failure. Child readers pass failures up to the root reader,
 * which keeps the first. A child points at its parent, so the parent must stay in place while the
 * child can still fail.
 */
#include "core/Primitives/JsonReader.h"

#include "platform/files/JsonText.h"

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
    // The library's parser stores non-negative integers as unsigned, so these are tested first,
    // against the upper limit alone. Signed values from parsed text are negative, which leaves the
    // lower limit for below.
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

Result<std::int64_t> integer64(const nlohmann::json& value)
{
    // The library counts unsigned numbers as integers too, so a value above the signed limit must
    // be refused here, before the conversion could wrap it.
    if (value.is_number_unsigned() && value.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
        return Error { "expected an integer in range" };
    if (!value.is_number_integer())
        return Error { "expected an integer" };
    return value.get<std::int64_t>();
}

Result<std::uint64_t> unsignedInteger(const nlohmann::json& value)
{
    // Goes by how the number is stored: -1 and 1.0 are both refused.
    if (!value.is_number_unsigned())
        return Error { "expected a non-negative integer" };
    return value.get<std::uint64_t>();
}

Result<double> real(const nlohmann::json& value)
{
    // Integers pass as well, so 3 reads as 3.0.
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

namespace {

constexpr std::string_view expectedPrefix = "expected ";

}

Result<nlohmann::json> parseJsonObject(std::string_view text)
{
    Result<nlohmann::json> parsed = JsonText::parse(text);
    if (!parsed)
        return parsed.error();
    nlohmann::json root = std::move(parsed).value();
    if (!root.is_object())
        return Error { "the top level is not an object" };
    return root;
}

JsonReader::JsonReader(const nlohmann::json& object)
    : m_object(object)
{
    if (!object.is_object())
        fail("expected an object");
}

JsonReader::JsonReader(const nlohmann::json& object, std::optional<std::string> path, JsonReader* parent)
    : m_object(object)
    , m_path(std::move(path))
    , m_parent(parent)
{
}

JsonReader JsonReader::withPath(const nlohmann::json& object, std::string path)
{
    // The path is set before the check so that the message can name it.
    JsonReader reader(object, std::move(path), nullptr);
    if (!object.is_object())
        reader.fail("\"" + *reader.m_path + "\" is not an object");
    return reader;
}

JsonReader JsonReader::object(std::string_view key)
{
    if (const nlohmann::json* member = find(key))
        return object(key, *member);
    failMissing(key);
    // Stands in for the missing object so that the caller can read on. It is static because the
    // reader returned outlives this call.
    static const nlohmann::json nothing = nlohmann::json::object();
    return JsonReader(nothing, std::nullopt, this);
}

std::optional<JsonReader> JsonReader::optionalObject(std::string_view key)
{
    if (const nlohmann::json* member = find(key))
        return object(key, *member);
    return std::nullopt;
}

JsonReader JsonReader::object(std::string_view key, const nlohmann::json& value)
{
    // A reader is returned even after this failure; find gives nothing on a value that is not an
    // object, so later reads treat each key as absent.
    if (!value.is_object())
        fail(describe(key, std::string(expectedPrefix) + "an object"));
    std::optional<std::string> path;
    // Children have paths only if their parent has one, which keeps one style of message
    // throughout the tree.
    if (m_path)
        path = pathOf(key);
    return JsonReader(value, std::move(path), this);
}

void JsonReader::fail(std::string message)
{
    // Passed on up to the reader without a parent, so the failure is held in one place. Later
    // failures are dropped, as they often follow from the first.
    if (m_parent) {
        m_parent->fail(std::move(message));
        return;
    }
    if (!m_failure)
        m_failure = Error { std::move(message) };
}

void JsonReader::failMissing(std::string_view key)
{
    if (m_path)
        fail("\"" + pathOf(key) + "\" is missing");
    else
        fail(std::string("missing key \"").append(key) + "\"");
}

std::string JsonReader::describe(std::string_view key, const std::string& message) const
{
    // For the key "size" and the message "expected an object", a reader without a path gives:
    // expected an object at "size". One with the path "lake" gives: "lake.size" is not an object.
    // Messages without the prefix follow the name after a colon.
    if (!m_path)
        return message + " at \"" + std::string(key) + "\"";
    std::string named = "\"" + pathOf(key) + "\"";
    if (message.starts_with(expectedPrefix))
        return named + " is not " + message.substr(expectedPrefix.size());
    return named + ": " + message;
}

std::string JsonReader::pathOf(std::string_view key) const
{
    // An empty path marks the root of a reader that uses paths, so its keys get no leading dot.
    if (!m_path || m_path->empty())
        return std::string(key);
    return *m_path + "." + std::string(key);
}

const nlohmann::json* JsonReader::find(std::string_view key) const
{
    if (!m_object.is_object())
        return nullptr;
    auto member = m_object.find(key);
    // A null member counts as absent: object reports it missing, and optionalObject returns
    // nothing without a failure.
    if (member == m_object.end() || member->is_null())
        return nullptr;
    return &*member;
}

}
