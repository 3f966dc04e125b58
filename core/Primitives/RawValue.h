#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace dioravel {

// Kinds stored as text. A kind declares its texts, in case order, by specialising RawValueNames
// with a `names` array; the texts are matched exactly (letter case counts).
template<typename Kind>
struct RawValueNames;

template<typename Kind>
constexpr std::string_view rawValue(Kind kind)
{
    return RawValueNames<Kind>::names[std::size_t(kind)];
}

template<typename Kind>
constexpr std::optional<Kind> fromRawValue(std::string_view text)
{
    const auto& names = RawValueNames<Kind>::names;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == text)
            return Kind(i);
    }
    return std::nullopt;
}

// Every case, in order.
template<typename Kind>
constexpr auto allCases()
{
    std::array<Kind, RawValueNames<Kind>::names.size()> cases {};
    for (std::size_t i = 0; i < cases.size(); ++i)
        cases[i] = Kind(i);
    return cases;
}

}
