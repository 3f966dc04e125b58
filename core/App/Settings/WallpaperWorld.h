#pragma once

#include "core/HalfWorld/Foundation/Theme.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace dioravel {

class Defaults;

// The world the wallpaper shows when no side-view folder world is loaded: a top-down world of one
// theme, the lake, or the campus map. The choice lives in the user defaults.
class WallpaperWorld {
public:
    enum class Kind { half,
        lake,
        kestrowMap };

    static constexpr std::string_view lakeId = "lake";
    static constexpr std::string_view kestrowMapId = "kestrow-map";
    static constexpr std::string_view worldKey = "wallpaperWorld";
    static constexpr std::string_view themeKey = "halfWorldTheme";

    static WallpaperWorld half(Theme theme) { return WallpaperWorld(std::move(theme)); }
    static WallpaperWorld lake() { return WallpaperWorld(Lake {}); }
    static WallpaperWorld kestrowMap() { return WallpaperWorld(KestrowMap {}); }

    // "lake" and "kestrow-map" first, then the theme of that exact id; none when nothing has it.
    static std::optional<WallpaperWorld> fromId(std::string_view id);

    // The world "wallpaperWorld" names, else the top-down world of wallpaperTheme().
    static WallpaperWorld current(const Defaults& defaults);
    // Stores the id; a top-down world also becomes the remembered theme.
    static void setCurrent(Defaults& defaults, const WallpaperWorld& world);
    // The theme "halfWorldTheme" names, else the village.
    static Theme wallpaperTheme(const Defaults& defaults);

    // Every theme (the built-in ones, then every made world), then the campus map when its folder
    // is there, then the lake.
    static std::vector<WallpaperWorld> all(bool campusMapAvailable);

    Kind kind() const { return Kind(m_value.index()); }
    // The theme of a top-down world; null for the others.
    const Theme* theme() const { return std::get_if<Theme>(&m_value); }
    std::string id() const;
    std::string name() const;

    // Top-down worlds are equal when their themes' ids are.
    friend bool operator==(const WallpaperWorld&, const WallpaperWorld&) = default;

private:
    struct Lake {
        friend bool operator==(Lake, Lake) = default;
    };
    struct KestrowMap {
        friend bool operator==(KestrowMap, KestrowMap) = default;
    };
    // In the order of Kind.
    using Value = std::variant<Theme, Lake, KestrowMap>;

    explicit WallpaperWorld(Value value)
        : m_value(std::move(value))
    {
    }

    Value m_value;
};

}

template<>
struct std::hash<dioravel::WallpaperWorld> {
    std::size_t operator()(const dioravel::WallpaperWorld& world) const noexcept;
};
