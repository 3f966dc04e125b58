/*
 * Turns a world spec into one Mood by a chain of tests in which the first hit wins. A generated
 * world asks its prompt's time words first; after that a plan's light, snow flag, biome and words
 * settle it, and a world without a plan goes by word lists over prompt and name. Helpers that may
 * find nothing return an empty optional, so the caller moves on to its next source.
 */
#include "core/HalfWorld/Judgement/LightMood.h"

#include "core/HalfWorld/Foundation/WorldSpec.h"
#include "platform/text/Text.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace dioravel::Light {

namespace {

using Words = std::initializer_list<std::string_view>;

// Plain substring tests on purpose: "ice" matches inside "nice".
bool holdsAny(std::string_view text, Words words)
{
    return std::any_of(words.begin(), words.end(), [&](std::string_view word) { return text.find(word) != std::string_view::npos; });
}

std::string promptAndName(const WorldSpec& spec)
{
    return Text::lowercased(spec.prompt.value_or("") + " " + spec.name);
}

std::optional<Mood> moodOfPlanLight(const WorldSpec& spec, std::string_view light)
{
    if (light == "night")
        return Mood::night;
    if (light == "dusk")
        return Mood::dusk;
    // Snow outranks gloom here: an overcast world with the snow flag is judged snow.
    if (light == "foggy" || light == "overcast")
        return spec.snow ? Mood::snow : Mood::gloom;
    // Day, dawn and unknown lights name no mood here, which leaves the choice to the caller's
    // later tests.
    return std::nullopt;
}

std::optional<Mood> moodOfBiome(std::string_view biome)
{
    if (biome == "swamp")
        return Mood::gloom;
    if (biome == "snow")
        return Mood::snow;
    if (biome == "desert" || biome == "volcanic")
        return Mood::arid;
    if (biome == "beach")
        return Mood::tropical;
    if (biome == "autumn")
        return Mood::dusk;
    return std::nullopt;
}

Mood moodWithoutPlan(const WorldSpec& spec)
{
    std::string text = promptAndName(spec);
    // The order of the lists ranks the moods: "haunted forest at night" is night, and "snowy
    // island" is snow because that list is tried before the tropical one.
    if (holdsAny(text, { "night", "neon", "midnight", "moonlit", "moon", "starry", "cyberpunk" }))
        return Mood::night;
    if (holdsAny(text, { "haunted", "swamp", "marsh", "bog", "spooky", "graveyard", "foggy", "misty", "fog" }))
        return Mood::gloom;
    if (holdsAny(text, { "dusk", "sunset", "evening", "twilight", "autumn" }))
        return Mood::dusk;
    if (spec.snow || holdsAny(text, { "snow", "ice", "frozen", "winter", "arctic" }))
        return Mood::snow;
    if (holdsAny(text, { "desert", "dune", "oasis", "sahara", "canyon", "mesa" }))
        return Mood::arid;
    if (holdsAny(text, { "lagoon", "tropical", "island", "beach", "coral", "flamingo", "palm" }))
        return Mood::tropical;
    return Mood::day;
}

}

std::optional<Mood> promptTime(const WorldSpec& spec)
{
    // The name is left out, so a world merely called Midnight gets no time from here.
    std::string text = Text::lowercased(spec.prompt.value_or(""));
    if (holdsAny(text, { "dawn", "sunrise", "daybreak", "first light", "early morning", "morning mist" }))
        return Mood::dawn;
    if (holdsAny(text, { "dusk", "sunset", "evening", "twilight", "golden hour", "sundown" }))
        return Mood::dusk;
    if (holdsAny(text, { "night", "midnight", "moonlit", "moonlight", "starry", "after dark" }))
        return Mood::night;
    return std::nullopt;
}

std::optional<Mood> plannedMood(const WorldSpec& spec)
{
    if (!spec.plan)
        return std::nullopt;
    // A plan without a light counts as day, which yields nothing, so snow, biome and words decide.
    if (auto mood = moodOfPlanLight(spec, spec.plan->light.value_or("day")))
        return mood;
    if (spec.snow)
        return Mood::snow;
    if (auto mood = moodOfBiome(spec.plan->biome.value_or("")))
        return mood;
    // Words come after the biome, so a desert biome stays arid even when the prompt says "island".
    std::string text = promptAndName(spec);
    if (holdsAny(text, { "lagoon", "tropical", "island", "flamingo", "coral" }))
        return Mood::tropical;
    if (holdsAny(text, { "desert", "dune", "oasis", "sahara", "canyon", "mesa" }))
        return Mood::arid;
    if (holdsAny(text, { "haunted", "spooky", "graveyard" }))
        return Mood::gloom;
    return Mood::day;
}

Mood mood(const WorldSpec& spec)
{
    if (spec.layout == WorldSpec::Layout::generated) {
        if (auto time = promptTime(spec))
            return *time;
    }
    // Must come before plannedMood, which has no case for dawn and would fall through to snow or
    // biome.
    if (spec.plan && spec.plan->light == "dawn")
        return Mood::dawn;
    if (auto planned = plannedMood(spec))
        return *planned;
    return moodWithoutPlan(spec);
}

}
