/*
 * Works out a world's liquid, time of day, fog and ambience, and tints its palette to suit the
 * light. What the prompt says about light wins over the plan, which only fills gaps; for the
 * liquid it is the other way round, and a planned word that is recognised wins. Tinting turns the
 * palette into JSON, shifts each colour it finds and reads the result back, so it needs no list of
 * the fields to change.
 */
#include "core/HalfWorld/WorldBuild/WorldLight.h"

#include "core/HalfWorld/Library/LibraryPicker.h"
#include "core/HalfWorld/Planning/KeywordSketch.h"
#include "platform/base/RunConfig.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <nlohmann/json.hpp>

namespace dioravel::WorldBuild {

namespace {

bool holdsAny(const Keywords::WordSet& words, std::initializer_list<std::string_view> list)
{
    for (std::string_view word : list) {
        if (words.contains(std::string(word)))
            return true;
    }
    return false;
}

// One light's tint with two settings for brightness and strength. graded takes the strong pair
// when the run has no post effects.
struct Grade {
    std::string_view light;
    RGBA tint;
    double brightness;
    double strength;
    double strongBrightness;
    double strongStrength;
};

constexpr std::array<Grade, 6> grades { {
    { "golden", { 255, 176, 96, 255 }, 1.0, 0.08, 1.0, 0.12 },
    { "dawn", { 244, 160, 176, 255 }, 0.97, 0.12, 0.97, 0.16 },
    { "dusk", { 138, 90, 154, 255 }, 0.97, 0.08, 0.9, 0.16 },
    { "night", { 42, 58, 120, 255 }, 0.94, 0.1, 0.78, 0.24 },
    { "overcast", { 154, 164, 176, 255 }, 0.95, 0.1, 0.95, 0.18 },
    { "foggy", { 154, 164, 176, 255 }, 0.95, 0.1, 0.95, 0.18 },
} };

// The fields that keep their colour under every light: inks and shines.
constexpr std::array<std::string_view, 5> ungraded { "shadowInk", "coldShadow", "cloudInk", "emblem", "glassShine" };

// Arrays are walked to any depth, and strings that do not parse as a colour stay as they are.
// Brightness is applied before the tint: under "night" a red of 200 is first scaled by 0.94 to
// 188, then mixed toward the tint at 0.1.
void grade(nlohmann::json& value, RGBA tint, double brightness, double strength)
{
    if (value.is_array()) {
        for (nlohmann::json& element : value)
            grade(element, tint, brightness, strength);
        return;
    }
    if (!value.is_string())
        return;
    std::optional<RGBA> colour = RGBA::fromHex(value.get<std::string>());
    if (!colour)
        return;
    RGBA lit { RGBA::channel(colour->r * brightness), RGBA::channel(colour->g * brightness), RGBA::channel(colour->b * brightness), colour->a };
    // The tint takes the colour's own alpha, so mixing does not make a see-through colour more
    // opaque.
    RGBA toward { tint.r, tint.g, tint.b, colour->a };
    value = lit.mix(toward, strength).hex();
}

}

std::string liquid(std::string_view biome, std::string_view prompt, std::optional<std::string_view> planned)
{
    // A planned word outside these lists is not an error; it falls through to the biome and the
    // prompt.
    if (planned) {
        if (*planned == "sea" || *planned == "ocean")
            return "sea";
        if (*planned == "lava" || *planned == "magma")
            return "lava";
        if (*planned == "swamp" || *planned == "bog" || *planned == "marsh")
            return "swamp";
        if (*planned == "pond" || *planned == "river" || *planned == "lake" || *planned == "water")
            return "pond";
    }
    const Keywords::WordSet words = KeywordSketch::words(prompt);
    // The order settles mixed prompts: "lava island" gives lava, because the sea words are tried
    // last. With no match at all the answer is "pond".
    if (biome == "volcanic" || holdsAny(words, { "lava", "magma" }))
        return "lava";
    if (biome == "swamp" || holdsAny(words, { "swamp", "bog", "marsh", "bayou", "fen" }))
        return "swamp";
    if (biome == "beach"
        || holdsAny(words, { "sea", "ocean", "coast", "coastal", "cove", "island", "harbor", "harbour", "port", "lighthouse", "pirate", "shipwreck", "bay", "shore" }))
        return "sea";
    return "pond";
}

Palette graded(const Palette& palette, std::optional<std::string_view> light)
{
    if (!light)
        return palette;
    const Grade* chosen = nullptr;
    for (const Grade& candidate : grades) {
        if (candidate.light == *light)
            chosen = &candidate;
    }
    if (!chosen)
        return palette;
    const bool strong = RunConfig::current().noPostFX;
    const double brightness = strong ? chosen->strongBrightness : chosen->brightness;
    const double strength = strong ? chosen->strongStrength : chosen->strength;

    nlohmann::json fields = palette.toJson();
    if (!fields.is_object())
        return palette;
    for (auto& [name, value] : fields.items()) {
        if (std::ranges::find(ungraded, name) == ungraded.end())
            grade(value, chosen->tint, brightness, strength);
    }
    // If the changed fields cannot be read back as a palette, the original is returned untinted.
    Result<Palette> decoded = Palette::fromJson(fields);
    return decoded ? *decoded : palette;
}

void applyLight(WorldSpec& spec, std::string_view prompt, std::optional<std::string_view> planned)
{
    const LibraryPicker::Light said = LibraryPicker::light(prompt);
    spec.time = said.time;
    // The plan's light is used only where the prompt is silent, and each word sets one thing:
    // "dusk" sets the time, "foggy" sets fog to 0.5.
    if (!spec.time && planned && (*planned == "dawn" || *planned == "golden" || *planned == "dusk" || *planned == "night"))
        spec.time = std::string(*planned);
    spec.fog = said.fog;
    if (!spec.fog && planned && (*planned == "foggy" || *planned == "overcast"))
        spec.fog = 0.5;
    // Time and fog must be settled by now, since the ambience is chosen from both.
    spec.ambience = LibraryPicker::ambience(LibraryPicker::context(spec, std::nullopt), spec.time, spec.fog);
    // A plan that names a light leaves the palette untouched here; only a light from the prompt
    // alone tints it.
    if (planned)
        return;
    // Time goes before fog, so a foggy night gets the night tint alone and the palette is not
    // tinted twice.
    if (spec.time)
        spec.palette = graded(spec.palette, *spec.time);
    else if (spec.fog && *spec.fog >= 0.5)
        spec.palette = graded(spec.palette, "foggy");
}

}
