#pragma once

#include "core/Primitives/RawValue.h"

#include <optional>
#include <string>

namespace dioravel {

// A place a template leaves for a prop: the prop's foot point in world pixels and an optional
// phrase saying what should stand there.
struct PropSlot {
    enum class Role { centerpiece,
        shore,
        water,
        plaza,
        path,
        gate,
        building,
        grove,
        dock,
        bridgeEnd,
        terrace };

    Role role = Role::centerpiece;
    int x = 0;
    int y = 0;
    std::optional<std::string> suggest;

    friend bool operator==(const PropSlot&, const PropSlot&) = default;
};

template<>
struct RawValueNames<PropSlot::Role> {
    static constexpr std::array<std::string_view, 11> names { "centerpiece", "shore", "water", "plaza", "path", "gate",
        "building", "grove", "dock", "bridgeEnd", "terrace" };
};

}
