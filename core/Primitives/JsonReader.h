#pragma once

#include "core/Primitives/RGBA.h"
#include "core/Primitives/RawValue.h"
#include "platform/base/Result.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dioravel {

// Strict readers of one JSON value each: integers must be JSON integers within int (integer64:
// within int64), reals any number, Booleans true or false, colours strings in RGBA::fromHex form.
// A failure says what was expected: "expected <what>".
namespace JsonValue {

Result<std::string> string(const nlohmann::json& value);
Result<int> integer(const nlohmann::json& value);
Result<std::int64_t> integer64(const nlohmann::json& value);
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

// `expected` names the whole list in the failure of a value that is no array.
template<typename T>
Result<std::vector<T>> array(const nlohmann::json& value, Result<T> (*element)(const nlohmann::json&),
    std::string_view expected = "an array")
{
    if (!value.is_array())
        return Error { "expected " + std::string(expected) };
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

// Parses a whole text that must hold one JSON object, through the depth-limited JsonText::parse;
// the failure is its message or "the top level is not an object".
Result<nlohmann::json> parseJsonObject(std::string_view text);

// Reads the members of one JSON object, keeping the first failure; a caller reads every field
// and then asks finish() for the value or the failure.
//
// Failures name the key alone ("missing key \"k\"", "expected a string at \"k\""), or, for a
// reader made with a path, the dotted path of the value from the document's root ("\"a.k\" is
// missing", "\"a.k\" is not a string"). Readers of nested objects report into their parent.
class JsonReader {
public:
    explicit JsonReader(const nlohmann::json& object);
    // Names failures by path; `path` is the object's own ("" for the document's root).
    static JsonReader withPath(const nlohmann::json& object, std::string path);

    // The object under `key`, read by a reader that reports here: a missing or null key fails.
    JsonReader object(std::string_view key);
    // The same; absent for a missing or null key.
    std::optional<JsonReader> optionalObject(std::string_view key);
    // A member value met while walking the object (see forEachMember), read as an object.
    JsonReader object(std::string_view key, const nlohmann::json& value);

    // Calls visit(key, value) for every member, null ones included, in key order.
    template<typename Visit>
    void forEachMember(Visit visit) const
    {
        if (m_object.is_object()) {
            for (const auto& [key, value] : m_object.items())
                visit(key, value);
        }
    }

    // A value read elsewhere, such as a member met while walking; its failure is named by `key`.
    template<typename T>
    T take(std::string_view key, Result<T> read)
    {
        if (read)
            return std::move(read).value();
        fail(describe(key, read.error().message));
        return T {};
    }

    // A missing or null key fails.
    template<typename T>
    T read(std::string_view key, Result<T> (*decode)(const nlohmann::json&))
    {
        const nlohmann::json* member = find(key);
        if (!member) {
            failMissing(key);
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
            failMissing(key);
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
    bool ok() const { return !failure(); }

    template<typename T>
    Result<T> finish(T value) const
    {
        if (failure())
            return *failure();
        return value;
    }

private:
    JsonReader(const nlohmann::json& object, std::optional<std::string> path, JsonReader* parent);

    const nlohmann::json* find(std::string_view key) const;
    const std::optional<Error>& failure() const { return m_parent ? m_parent->failure() : m_failure; }
    void failMissing(std::string_view key);
    // The failure of the value under `key`, worded for this reader.
    std::string describe(std::string_view key, const std::string& message) const;
    std::string pathOf(std::string_view key) const;

    const nlohmann::json& m_object;
    std::optional<std::string> m_path; // set for readers that name failures by path
    JsonReader* m_parent = nullptr; // where failures go; null for a document's reader
    std::optional<Error> m_failure;
};

}
