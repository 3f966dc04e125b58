/*
 * Turns moods into their text names and back by position in one table, and squeezes a raw score
 * into the intensity range.
 */
#include "core/World/ChatMood.h"

#include <algorithm>
#include <cmath>

namespace dioravel::ChatMoods {

namespace {

// Must keep the enum's order: a mood's value indexes it directly, and a found position picks from
// all.
constexpr std::array<std::string_view, all.size()> names { "happy", "excited", "love", "calm", "neutral", "sad",
    "anxious", "angry" };

}

std::string_view name(ChatMood mood) { return names[std::size_t(mood)]; }

std::optional<ChatMood> fromName(std::string_view text)
{
    auto found = std::find(names.begin(), names.end(), text);
    if (found == names.end())
        return std::nullopt;
    return all[std::size_t(found - names.begin())];
}

double intensity(double score)
{
    if (!std::isfinite(score))
        return defaultIntensity;
    return std::clamp(std::fabs(score), minIntensity, 1.0);
}

}
