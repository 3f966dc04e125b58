#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace dioravel {

// The side-view world's own mood, fixed for the run.
enum class Mood { calm,
    happy,
    sad,
    icy };

inline constexpr std::array<Mood, 4> allMoods { Mood::calm, Mood::happy, Mood::sad, Mood::icy };

constexpr std::string_view name(Mood mood)
{
    constexpr std::array<std::string_view, 4> names { "calm", "happy", "sad", "icy" };
    return names[std::size_t(mood)];
}

// Exact, case-sensitive match of a mood's name.
constexpr std::optional<Mood> moodNamed(std::string_view raw)
{
    for (auto mood : allMoods) {
        if (name(mood) == raw)
            return mood;
    }
    return std::nullopt;
}

}
