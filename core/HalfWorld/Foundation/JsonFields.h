#pragma once

#include "core/Primitives/JsonReader.h"
#include "core/Primitives/RawValue.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <tuple>
#include <type_traits>
#include <vector>

// One list of a struct's JSON fields that both its reader and its writer walk, so that the two
// directions cannot drift apart. A member of type T is required; std::optional<T> is left out
// when absent (and absent when missing or null); std::vector<T> is an array of T.
namespace dioravel::JsonFields {

// A value as its own toJson(), its raw value (a kind) or as it stands.
template<typename T>
nlohmann::json plainly(const T& value)
{
    if constexpr (requires { value.toJson(); })
        return value.toJson();
    else if constexpr (std::is_enum_v<T>)
        return rawValue(value);
    else
        return value;
}

template<typename S, typename M, typename T>
struct Field {
    const char* key;
    M S::*member;
    Result<T> (*decode)(const nlohmann::json&);
    nlohmann::json (*encode)(const T&);
};

template<typename S, typename M, typename T>
constexpr Field<S, M, T> field(const char* key, M S::*member, Result<T> (*decode)(const nlohmann::json&))
{
    return { key, member, decode, &plainly<T> };
}

template<typename S, typename M, typename T>
constexpr Field<S, M, T> field(const char* key, M S::*member, Result<T> (*decode)(const nlohmann::json&),
    nlohmann::json (*encode)(const T&))
{
    return { key, member, decode, encode };
}

template<typename T>
nlohmann::json encoded(const T& value, nlohmann::json (*encode)(const T&))
{
    return encode(value);
}

template<typename T>
nlohmann::json encoded(const std::vector<T>& list, nlohmann::json (*encode)(const T&))
{
    nlohmann::json array = nlohmann::json::array();
    for (const T& item : list)
        array.push_back(encode(item));
    return array;
}

template<typename S, typename M, typename T>
void readField(JsonReader& reader, S& value, const Field<S, M, T>& f)
{
    M& member = value.*f.member;
    if constexpr (std::is_same_v<M, T>)
        member = reader.read(f.key, f.decode);
    else if constexpr (std::is_same_v<M, std::optional<T>>)
        member = reader.readOptional(f.key, f.decode);
    else if constexpr (std::is_same_v<M, std::vector<T>>)
        member = reader.readArray(f.key, f.decode);
    else {
        static_assert(std::is_same_v<M, std::optional<std::vector<T>>>, "a field of T, optional T or vector of T");
        member = reader.readOptionalArray(f.key, f.decode);
    }
}

template<typename S, typename M, typename T>
void writeField(nlohmann::json& object, const S& value, const Field<S, M, T>& f)
{
    const M& member = value.*f.member;
    if constexpr (requires { member.has_value(); }) {
        if (member)
            object[f.key] = encoded(*member, f.encode);
    } else {
        object[f.key] = encoded(member, f.encode);
    }
}

// Reads the fields in the list's order: the first failure is the one reported.
template<typename S, typename... F>
Result<S> read(const nlohmann::json& json, const std::tuple<F...>& fields)
{
    JsonReader reader(json);
    S value;
    std::apply([&](const auto&... f) { (readField(reader, value, f), ...); }, fields);
    return reader.finish(std::move(value));
}

template<typename S, typename... F>
nlohmann::json write(const S& value, const std::tuple<F...>& fields)
{
    nlohmann::json object = nlohmann::json::object();
    std::apply([&](const auto&... f) { (writeField(object, value, f), ...); }, fields);
    return object;
}

}
