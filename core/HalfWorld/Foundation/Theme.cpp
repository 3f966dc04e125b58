/*
 * Gathers the selectable themes from three sources: two static built-ins, the worlds a registered
 * function supplies, and the saved worlds. The first two are frozen into one static list on its
 * first use, so registering a function later changes nothing; saved worlds are asked for again on
 * each call.
 */
#include "core/HalfWorld/Foundation/Theme.h"

#include "core/HalfWorld/Foundation/WorldLibrary.h"

namespace dioravel {

namespace {

Theme::BakedThemes& bakedThemes()
{
    static Theme::BakedThemes source;
    return source;
}

}

const Theme& Theme::village()
{
    static const Theme theme { WorldSpec::village() };
    return theme;
}

const Theme& Theme::arctic()
{
    static const Theme theme { WorldSpec::arctic() };
    return theme;
}

void Theme::setBakedThemes(BakedThemes source)
{
    bakedThemes() = std::move(source);
}

const std::vector<Theme>& Theme::builtIns()
{
    static const std::vector<Theme> themes = [] {
        std::vector<Theme> list { village(), arctic() };
        if (bakedThemes()) {
            // The function returns a temporary vector that the loop keeps alive, so its themes can
            // be moved out.
            for (Theme& baked : bakedThemes()())
                list.push_back(std::move(baked));
        }
        return list;
    }();
    return themes;
}

std::vector<Theme> Theme::allCases()
{
    std::vector<Theme> themes = builtIns();
    for (const WorldSpec& spec : WorldLibrary::saved())
        themes.push_back(Theme { spec });
    return themes;
}

std::optional<Theme> Theme::fromRawValue(std::string_view id)
{
    for (const Theme& theme : builtIns()) {
        if (theme.id() == id)
            return theme;
    }
    for (const WorldSpec& spec : WorldLibrary::saved()) {
        if (spec.id == id)
            return Theme { spec };
    }
    return std::nullopt;
}

}
