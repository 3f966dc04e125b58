#pragma once

#include "core/HalfWorld/Foundation/Theme.h"
#include "core/HalfWorld/Judgement/LightMood.h"

#include <optional>
#include <string>

namespace dioravel::test {

// A generated world whose prompt gives it the wanted light mood, optionally snowy and styled.
inline Theme worldIn(Light::Mood mood, bool snow = false, std::optional<std::string> style = std::nullopt)
{
    static constexpr const char* prompts[] = { "a market town", "a town at night", "a foggy bog", "a winter town", "a desert town",
        "a tropical lagoon", "a town at dusk", "a town at dawn" };
    Theme theme;
    theme.spec.id = "test-world";
    theme.spec.name = "Test";
    theme.spec.layout = WorldSpec::Layout::generated;
    theme.spec.prompt = prompts[int(mood)];
    theme.spec.snow = snow;
    theme.spec.style = std::move(style);
    return theme;
}

inline constexpr Light::Mood allMoods[] = { Light::Mood::day, Light::Mood::night, Light::Mood::gloom, Light::Mood::snow,
    Light::Mood::arid, Light::Mood::tropical, Light::Mood::dusk, Light::Mood::dawn };

}
