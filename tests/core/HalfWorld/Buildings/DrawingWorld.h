/*
 * Builds generated worlds for the drawing tests, with the light mood chosen through the wording of
 * the prompt.
 */
#pragma once

#include "core/HalfWorld/Foundation/Theme.h"
#include "core/HalfWorld/Judgement/LightKind.h"

#include <optional>
#include <string>

namespace dioravel::test {

// A generated world whose prompt gives it the wanted light mood, optionally snowy and styled.
inline Theme worldIn(LightKind mood, bool snow = false, std::optional<std::string> style = std::nullopt)
{
    // Indexed by int(mood), so the order must match LightKind's values. The winter prompt doesn't
    // set spec.snow: a test that wants a snowy spec must pass `snow` as well.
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

inline constexpr LightKind allMoods[] = { LightKind::day, LightKind::night, LightKind::gloom, LightKind::snow,
    LightKind::arid, LightKind::tropical, LightKind::dusk, LightKind::dawn };

}
