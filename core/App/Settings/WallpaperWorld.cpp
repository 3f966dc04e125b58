/*
 * Turns the wallpaper's choice of world into a stored id and back. Two settings work together: one
 * names the world, the other the last top-down theme. current() falls back from the first to the
 * second and then to the village, so an id that no longer names anything still yields a world.
 */
#include "core/App/Settings/WallpaperWorld.h"

#include "platform/files/Defaults.h"

namespace dioravel {

std::optional<WallpaperWorld> WallpaperWorld::fromId(std::string_view id)
{
    if (id == lakeId)
        return lake();
    if (id == kestrowMapId)
        return kestrowMap();
    if (auto theme = Theme::fromRawValue(id))
        return half(std::move(*theme));
    return std::nullopt;
}

Theme WallpaperWorld::wallpaperTheme(const Defaults& defaults)
{
    if (auto id = defaults.string(themeKey)) {
        // A stored id that matches no theme is treated like an unset one.
        if (auto theme = Theme::fromRawValue(*id))
            return std::move(*theme);
    }
    return Theme::village();
}

WallpaperWorld WallpaperWorld::current(const Defaults& defaults)
{
    if (auto id = defaults.string(worldKey)) {
        if (auto world = fromId(*id))
            return std::move(*world);
    }
    return half(wallpaperTheme(defaults));
}

void WallpaperWorld::setCurrent(Defaults& defaults, const WallpaperWorld& world)
{
    defaults.setString(worldKey, world.id());
    // Choosing the lake stores "lake" as the world and leaves the theme setting alone, so the last
    // theme is still there for wallpaperTheme() to return.
    if (const Theme* theme = world.theme())
        defaults.setString(themeKey, theme->id());
}

std::vector<WallpaperWorld> WallpaperWorld::all(bool campusMapAvailable)
{
    std::vector<WallpaperWorld> worlds;
    for (Theme& theme : Theme::allCases())
        worlds.push_back(half(std::move(theme)));
    if (campusMapAvailable)
        worlds.push_back(kestrowMap());
    worlds.push_back(lake());
    return worlds;
}

std::string WallpaperWorld::id() const
{
    switch (kind()) {
    case Kind::half:
        // theme() is not null here: Kind::half is index 0 of the variant, which is the Theme.
        return theme()->id();
    case Kind::lake:
        return std::string(lakeId);
    case Kind::kestrowMap:
        return std::string(kestrowMapId);
    }
    return {};
}

std::string WallpaperWorld::name() const
{
    switch (kind()) {
    case Kind::half:
        return theme()->spec.name;
    case Kind::lake:
        return "Lake";
    case Kind::kestrowMap:
        return "Kestrow map";
    }
    return {};
}

}

std::size_t std::hash<dioravel::WallpaperWorld>::operator()(const dioravel::WallpaperWorld& world) const noexcept
{
    // Hashes what equality compares, the kind and a theme's id: the lake gives 1, the campus map
    // 2, and a theme 0 * 31 plus the hash of its id.
    std::size_t seed = std::size_t(world.kind());
    if (const dioravel::Theme* theme = world.theme())
        seed = seed * 31 + std::hash<std::string> {}(theme->id());
    return seed;
}
