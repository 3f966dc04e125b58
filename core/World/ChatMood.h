#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace dioravel {

// The mood of the user's chat that the weather, the sky and the soundtrack follow.
enum class ChatMood { happy,
    excited,
    love,
    calm,
    neutral,
    sad,
    anxious,
    angry };

// A mood with its strength, 0.35 ... 1.
struct MoodReading {
    ChatMood mood = ChatMood::neutral;
    double intensity = 0.6;

    bool operator==(const MoodReading&) const = default;
};

namespace ChatMoods {

inline constexpr std::array<ChatMood, 8> all { ChatMood::happy, ChatMood::excited, ChatMood::love, ChatMood::calm,
    ChatMood::neutral, ChatMood::sad, ChatMood::anxious, ChatMood::angry };

// The intensity of a score that is missing or not a number.
inline constexpr double defaultIntensity = 0.6;
inline constexpr double minIntensity = 0.35;

// The lower-case name, which is also how files and flags spell the mood.
std::string_view name(ChatMood mood);
// An exact, case-sensitive match of a name; none for any other text.
std::optional<ChatMood> fromName(std::string_view name);
// A score's magnitude clamped to 0.35 ... 1; 0.6 when it is not finite.
double intensity(double score);

}

}
