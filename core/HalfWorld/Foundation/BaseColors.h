#pragma once

#include "core/Primitives/RGBA.h"
#include "platform/base/Result.h"

#include <nlohmann/json_fwd.hpp>

namespace dioravel {

// The 11 colours a generated world is made from; Palette::derived expands them into 60.
struct BaseColors {
    RGBA ground;
    RGBA stone;
    RGBA brick;
    RGBA wood;
    RGBA bark;
    RGBA leaves;
    RGBA needles;
    RGBA water;
    RGBA accent;
    RGBA flower;
    RGBA shadow;

    // An object of 11 colour strings, all required.
    nlohmann::json toJson() const;
    static Result<BaseColors> fromJson(const nlohmann::json& json);

    friend constexpr bool operator==(const BaseColors&, const BaseColors&) = default;
};

}
