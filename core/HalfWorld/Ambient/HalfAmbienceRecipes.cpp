/*
 * Decides which ambience effects a world gets. recipes() is the way in: it takes the set that
 * guess() derives from layout, light, liquid and the words of the spec, then adds the recipes that
 * were asked for by name. isDark() and waterFraction() supply the light and the water share. With
 * sky set, the day and the night recipes are both let in, whatever the light of the spec.
 */
#include "core/HalfWorld/Ambient/HalfAmbience.h"

#include "core/HalfWorld/Foundation/WorldSpec.h"
#include "core/HalfWorld/Judgement/LightKind.h"
#include "core/HalfWorld/Judgement/Liquids.h"
#include "platform/text/Text.h"

#include <algorithm>
#include <array>

namespace dioravel {

namespace {

// Entries of the word lists must be lower-case, because they are searched in text that wordsOf()
// has lower-cased.
constexpr std::array<std::string_view, 7> desertWords { "desert", "dune", "sahara", "mesa", "badlands", "western", "savanna" };
constexpr std::array<std::string_view, 7> waterWords { "lake", "pond", "lagoon", "marsh", "swamp", "river", "canal" };
// Compared as whole names and with case, unlike the word lists.
constexpr std::array<std::string_view, 3> waterSkeletons { "lagoon", "swampIslands", "riverTown" };
constexpr std::array<std::string_view, 5> forestWords { "forest", "woods", "glade", "grove", "jungle" };
constexpr std::array<std::string_view, 6> mountainWords { "mountain", "alpine", "pass", "peak", "highland", "cliff" };
// More water than this makes a world wet.
constexpr double wetShare = 0.05;
constexpr int forestTrees = 8;

// A word of the list anywhere in the text, inside longer words too.
template<std::size_t N>
bool has(const std::string& text, const std::array<std::string_view, N>& words)
{
    return std::ranges::any_of(words, [&](std::string_view word) { return text.find(word) != std::string::npos; });
}

// Prompt, name, the plan's biome and the skeleton, lower-cased.
std::string wordsOf(const WorldSpec& spec)
{
    // Absent parts become empty strings, and the spaces between the parts keep a word from forming
    // across two of them.
    std::string biome = spec.plan && spec.plan->biome ? *spec.plan->biome : std::string();
    return Text::lowercased(spec.prompt.value_or("") + " " + spec.name + " " + biome + " " + spec.skeleton.value_or(""));
}

using Recipe = HalfAmbience::Recipe;

// Village and arctic layouts get fixed sets that depend at most on the light; only a generated
// layout goes on to the tests of words, water and trees.
HalfAmbience::Recipes guess(const WorldSpec& spec, const WorldMap& map, bool sky)
{
    const LightKind mood = Light::kind(spec);
    // Night is the narrower of the two: at dusk only dark is set, so birds stay while butterflies
    // are left out, unless sky is set.
    const auto [night, dark] = HalfAmbience::isDark(spec);
    HalfAmbience::Recipes set;
    if (!night || sky)
        set.insert(Recipe::birds);
    switch (spec.layout) {
    case WorldSpec::Layout::village:
        set.insert({ Recipe::rabbits, Recipe::ducks, Recipe::ripples });
        if (!dark || sky)
            set.insert(Recipe::dragonflies);
        if (dark || sky)
            set.insert(Recipe::fireflies);
        return set;
    case WorldSpec::Layout::arctic:
        set.insert({ Recipe::hares, Recipe::snowGusts });
        return set;
    case WorldSpec::Layout::baked:
        // Returns a fresh empty set, which also drops birds inserted above.
        return {};
    case WorldSpec::Layout::generated:
        break;
    }
    set.insert(Recipe::smoke);
    const std::string text = wordsOf(spec);
    const std::string skeleton = spec.skeleton.value_or("");
    const Liquids::Kind liquid = Liquids::kind(spec, map.borderWater());
    const bool desert = mood == LightKind::arid || skeleton == "oasis" || skeleton == "canyon" || has(text, desertWords);
    // These overrule every sign of water below: a lava world whose prompt says "lake" still gets
    // no ducks or ripples.
    const bool noWaterLife = liquid == Liquids::Kind::lava || liquid == Liquids::Kind::ice || spec.frozenSea;
    // The share must exceed the limit: on a map of 100 by 100 tiles, 500 water tiles are too few
    // and 501 are enough. A matching word or skeleton is enough without any water tile.
    const bool wet = !noWaterLife
        && (HalfAmbience::waterFraction(map) > wetShare || has(text, waterWords)
            || std::ranges::find(waterSkeletons, skeleton) != waterSkeletons.end());
    const bool forest = skeleton == "forestClearing" || has(text, forestWords)
        || (spec.trees != WorldSpec::Trees::none && spec.treeCount >= forestTrees);
    if (desert) {
        set.insert({ Recipe::dust, Recipe::tumbleweed });
        if (!dark || sky)
            set.insert({ Recipe::heatShimmer, Recipe::hawk });
    }
    if (spec.snow)
        set.insert({ Recipe::hares, Recipe::snowGusts });
    if (has(text, mountainWords) && (!night || sky))
        set.insert(Recipe::hawk);
    if (wet) {
        set.insert({ Recipe::ripples, Recipe::ducks });
        if ((!dark || sky) && !spec.snow)
            set.insert(Recipe::dragonflies);
    }
    if (!desert && !spec.snow) {
        set.insert(Recipe::rabbits);
        if (forest)
            set.insert(Recipe::deer);
        if (!dark || sky)
            set.insert(Recipe::butterflies);
    }
    if ((dark || sky) && !spec.snow && !desert && liquid != Liquids::Kind::lava)
        set.insert(Recipe::fireflies);
    return set;
}

}

// A time given in the spec decides alone: "dusk" gives dark without night, and a word other than
// "night" or "dusk" gives neither, whatever the mood. Without one the mood decides. Night implies
// dark on both paths.
HalfAmbience::Darkness HalfAmbience::isDark(const WorldSpec& spec)
{
    if (spec.time) {
        std::string word = Text::lowercased(*spec.time);
        return { word == "night", word == "night" || word == "dusk" };
    }
    LightKind mood = Light::kind(spec);
    bool night = mood == LightKind::night;
    return { night, night || mood == LightKind::gloom || mood == LightKind::dusk };
}

double HalfAmbience::waterFraction(const WorldMap& map)
{
    // Also keeps the division below from a zero tile count.
    if (map.rows <= 0 || map.cols <= 0 || map.baked)
        return 0;
    std::size_t water = 0;
    for (const auto& row : map.tiles)
        water += std::size_t(std::ranges::count(row, Tile::water));
    // Multiplied as doubles, so large sides cannot overflow an int. 100 water tiles on a map of 40
    // by 25 give 0.1.
    return double(water) / (double(map.cols) * map.rows);
}

// Names passed in replace the spec's own list, even when they are empty. Either list only adds to
// the guess; it cannot take a recipe away.
HalfAmbience::Recipes HalfAmbience::recipes(const WorldSpec& spec, const WorldMap& map, const std::optional<std::vector<std::string>>& names, bool sky)
{
    if (spec.layout == WorldSpec::Layout::baked)
        return {};
    Recipes set = guess(spec, map, sky);
    const std::vector<std::string>* explicitNames = names ? &*names : spec.ambience ? &*spec.ambience
                                                                                    : nullptr;
    if (explicitNames) {
        for (const std::string& name : *explicitNames) {
            // Names that match no recipe are passed over.
            if (auto recipe = fromRawValue<Recipe>(name))
                set.insert(*recipe);
        }
    }
    return set;
}

}
