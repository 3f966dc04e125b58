/*
 * Judges the one light a top-down world is shown in, as a cascade in which the first match wins. A
 * generated world asks its prompt for a time of day first. A world with a plan then follows the
 * plan's light, the snow flag, the biome and finally words, while one without a plan is judged
 * from words and the snow flag. The functions keep no state, so equal specs get equal answers.
 */
#include "core/HalfWorld/Judgement/LightKind.h"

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

std::optional<LightKind> kindOfPlanLight(const WorldSpec& spec, std::string_view light)
{
    if (light == "night")
        return LightKind::night;
    if (light == "dusk")
        return LightKind::dusk;
    // With the snow flag set, a foggy or overcast plan shows snow light instead of gloom.
    if (light == "foggy" || light == "overcast")
        return spec.snow ? LightKind::snow : LightKind::gloom;
    // "day" and "dawn" end here as well, so plannedKind goes on to snow, biome and words.
    return std::nullopt;
}

std::optional<LightKind> kindOfBiome(std::string_view biome)
{
    if (biome == "swamp")
        return LightKind::gloom;
    if (biome == "snow")
        return LightKind::snow;
    if (biome == "desert" || biome == "volcanic")
        return LightKind::arid;
    if (biome == "beach")
        return LightKind::tropical;
    if (biome == "autumn")
        return LightKind::dusk;
    return std::nullopt;
}

LightKind kindWithoutPlan(const WorldSpec& spec)
{
    std::string text = promptAndName(spec);
    // The order decides mixed prompts: "frozen swamp" is gloom even with the snow flag set, since
    // swamp words are tried before it.
    if (holdsAny(text, { "night", "neon", "midnight", "moonlit", "moon", "starry", "cyberpunk" }))
        return LightKind::night;
    if (holdsAny(text, { "haunted", "swamp", "marsh", "bog", "spooky", "graveyard", "foggy", "misty", "fog" }))
        return LightKind::gloom;
    if (holdsAny(text, { "dusk", "sunset", "evening", "twilight", "autumn" }))
        return LightKind::dusk;
    if (spec.snow || holdsAny(text, { "snow", "ice", "frozen", "winter", "arctic" }))
        return LightKind::snow;
    if (holdsAny(text, { "desert", "dune", "oasis", "sahara", "canyon", "mesa" }))
        return LightKind::arid;
    if (holdsAny(text, { "lagoon", "tropical", "island", "beach", "coral", "flamingo", "palm" }))
        return LightKind::tropical;
    return LightKind::day;
}

}

std::optional<LightKind> promptTime(const WorldSpec& spec)
{
    std::string text = Text::lowercased(spec.prompt.value_or(""));
    // Dawn is tried before dusk and dusk before night, so "sunset under a starry sky" gives dusk.
    if (holdsAny(text, { "dawn", "sunrise", "daybreak", "first light", "early morning", "morning mist" }))
        return LightKind::dawn;
    if (holdsAny(text, { "dusk", "sunset", "evening", "twilight", "golden hour", "sundown" }))
        return LightKind::dusk;
    if (holdsAny(text, { "night", "midnight", "moonlit", "moonlight", "starry", "after dark" }))
        return LightKind::night;
    return std::nullopt;
}

std::optional<LightKind> plannedKind(const WorldSpec& spec)
{
    if (!spec.plan)
        return std::nullopt;
    // A plan without a light counts as day, which names no mood and moves on to the next test.
    if (auto mood = kindOfPlanLight(spec, spec.plan->light.value_or("day")))
        return mood;
    if (spec.snow)
        return LightKind::snow;
    if (auto mood = kindOfBiome(spec.plan->biome.value_or("")))
        return mood;
    std::string text = promptAndName(spec);
    // Tropical is tried before arid here but after it in kindWithoutPlan: "desert island" is
    // tropical when the plan's light, snow and biome left it open, and arid without a plan.
    if (holdsAny(text, { "lagoon", "tropical", "island", "flamingo", "coral" }))
        return LightKind::tropical;
    if (holdsAny(text, { "desert", "dune", "oasis", "sahara", "canyon", "mesa" }))
        return LightKind::arid;
    if (holdsAny(text, { "haunted", "spooky", "graveyard" }))
        return LightKind::gloom;
    return LightKind::day;
}

LightKind kind(const WorldSpec& spec)
{
    if (spec.layout == WorldSpec::Layout::generated) {
        if (auto time = promptTime(spec))
            return *time;
    }
    // plannedKind never answers dawn, so it is caught here first; a direct caller of plannedKind
    // gets another kind for such a plan.
    if (spec.plan && spec.plan->light == "dawn")
        return LightKind::dawn;
    if (auto planned = plannedKind(spec))
        return *planned;
    return kindWithoutPlan(spec);
}

}
