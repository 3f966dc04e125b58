/*
 * Answers requests for art with none, an empty list, a count of 0 or a newly made canvas, whatever
 * the arguments. Only the context and the house description are worked out from their input.
 */
#include "core/HalfWorld/Placement/AssetLibrary.h"

#include <algorithm>
#include <memory>

namespace dioravel {

LibraryPicker::Context LibraryPicker::context(const WorldSpec& spec, std::optional<std::string_view> biome)
{
    Context context;
    if (biome)
        context.biomes.emplace_back(*biome);
    context.snow = spec.snow;
    context.key = spec.id;
    return context;
}

std::optional<PropArt> LibraryPicker::art(Role, const Context&, std::int64_t)
{
    return std::nullopt;
}

std::optional<PropArt> LibraryPicker::named(std::string_view, const Context&, std::int64_t)
{
    return std::nullopt;
}

std::optional<PropArt> LibraryPicker::decor(std::string_view, const Context&, std::int64_t, const Palette&)
{
    return std::nullopt;
}

std::vector<LibraryPicker::Extra> LibraryPicker::extras(const Context&, bool, std::optional<std::string_view>, std::optional<std::string_view>)
{
    return {};
}

int LibraryPicker::floraCount(const Context&)
{
    return 0;
}

bool AssetLibrary::empty()
{
    return true;
}

// The size is raised to at least 1 by 1, which keeps the bottom row, height - 1, from going
// negative. A 48 by 32 prop gets the middle column 24 and bottom row 31.
PropArt CustomPropStore::art(const LayoutPlan::CustomProp& prop, std::string_view, const Palette&, bool)
{
    LayoutPlan::CustomProp::Size size = prop.artSize();
    int width = std::max(1, size.width);
    int height = std::max(1, size.height);
    return PropArt(std::make_shared<Canvas>(width, height), width / 2, height - 1, {}, {});
}

std::optional<PropArt> CustomPropStore::ready(std::string_view)
{
    return std::nullopt;
}

PropArt CustomPropStore::wading(const PropArt& art)
{
    return art;
}

PropArt CustomPropStore::empty()
{
    return PropArt(std::make_shared<Canvas>(1, 1), 0, 0, {}, {});
}

// The style "Tudor" and the prompt "a foggy valley" give the name "Tudor house" and the
// description "a typical Tudor house as it would stand in a foggy valley".
LayoutPlan::CustomProp WorldBuild::styleBuilding(std::string_view style, std::string_view prompt)
{
    LayoutPlan::CustomProp prop;
    prop.name = std::string(style) + " house";
    prop.description = "a typical " + std::string(style) + " house as it would stand in " + std::string(prompt);
    prop.size = "house";
    return prop;
}

}
