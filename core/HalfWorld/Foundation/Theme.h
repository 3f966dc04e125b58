#pragma once

#include "core/HalfWorld/Foundation/WorldSpec.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dioravel {

// One selectable top-down world. Themes are equal when their specs' ids are.
struct Theme {
    WorldSpec spec;

    const std::string& id() const { return spec.id; }
    friend bool operator==(const Theme& a, const Theme& b) { return a.spec.id == b.spec.id; }

    static const Theme& village();
    static const Theme& arctic();
    // Village, arctic, then the pre-rendered worlds; made once on first use.
    static const std::vector<Theme>& builtIns();
    // The built-ins, then every made world, oldest first.
    static std::vector<Theme> allCases();
    // The first theme of allCases() with exactly this id.
    static std::optional<Theme> fromRawValue(std::string_view id);

    // The pre-rendered worlds live with the scene, above this layer; it registers them here before
    // the first listing. Until it does, there are none.
    using BakedThemes = std::function<std::vector<Theme>()>;
    static void setBakedThemes(BakedThemes source);
};

}

template<>
struct std::hash<dioravel::Theme> {
    std::size_t operator()(const dioravel::Theme& theme) const noexcept { return std::hash<std::string> {}(theme.spec.id); }
};
