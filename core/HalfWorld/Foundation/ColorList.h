#pragma once

#include "core/Primitives/RGBA.h"

#include <array>
#include <cstddef>

namespace dioravel {

// A palette's fixed-length list of shades. Reading clamps the index into the list, so a drawer
// never reads past its end whatever index it computes.
template<std::size_t N>
struct ColorList {
    static_assert(N > 0);
    std::array<RGBA, N> entries;

    static constexpr std::size_t size() { return N; }

    constexpr const RGBA& operator[](std::ptrdiff_t index) const
    {
        return entries[index <= 0 ? 0 : (std::size_t(index) >= N ? N - 1 : std::size_t(index))];
    }

    constexpr auto begin() const { return entries.begin(); }
    constexpr auto end() const { return entries.end(); }

    friend constexpr bool operator==(const ColorList&, const ColorList&) = default;
};

}
