/*
 * Picks the ground look of a world by trying the themes in a fixed order and taking the first that
 * fits. A theme fits through keywords in the prompt and name, and some also through the plan's
 * biome; snow depends on the flag alone. Answers go through a memo shared by the whole process, so
 * equal inputs are judged once unless threads ask at the same moment.
 */
#include "core/HalfWorld/Judgement/GroundTheme.h"

#include "core/HalfWorld/Foundation/WorldSpec.h"
#include "core/HalfWorld/Judgement/JudgementMemo.h"
#include "platform/text/Text.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <tuple>

namespace dioravel::GroundThemes {

namespace {

// Every input the judgement reads, so a stored answer never goes stale.
using Key = std::tuple<std::string, std::uint64_t, std::string, bool, std::string, std::string>;

JudgementMemo<Key, GroundTheme>& memo()
{
    static JudgementMemo<Key, GroundTheme> instance;
    return instance;
}

template<std::size_t N>
bool hasWord(std::string_view text, const std::array<std::string_view, N>& words)
{
    return std::ranges::any_of(words, [&](std::string_view word) { return text.find(word) != std::string_view::npos; });
}

// Matched as substrings, so "pancake" counts as candy through "cake".
constexpr std::array<std::string_view, 7> candyWords { "candy", "sweet", "lollipop", "gumdrop", "chocolate", "cake", "sugar" };
constexpr std::array<std::string_view, 5> volcanicWords { "volcan", "lava", "magma", "ash waste", "inferno" };
constexpr std::array<std::string_view, 4> autumnWords { "autumn", "fall foliage", "harvest", "maple" };
constexpr std::array<std::string_view, 1> bambooWords { "bamboo" };
constexpr std::array<std::string_view, 5> swampWords { "swamp", "bog", "marsh", "bayou", "haunted" };
constexpr std::array<std::string_view, 7> rockyCoastWords { "rocky", "cliff", "crag", "lighthouse", "fjord", "rocky coast", "rugged" };
constexpr std::array<std::string_view, 5> desertWords { "desert", "dune", "oasis", "sahara", "canyon" };

std::string biomeOf(const WorldSpec& spec)
{
    return spec.plan && spec.plan->biome ? *spec.plan->biome : std::string();
}

GroundTheme judge(const WorldSpec& spec)
{
    const std::string text = Text::lowercased(spec.prompt.value_or("") + " " + spec.name);
    const std::string biome = biomeOf(spec); // compared exactly: "Desert" is not "desert"
    if (hasWord(text, candyWords))
        return GroundTheme::candy;
    if (biome == "volcanic" || hasWord(text, volcanicWords))
        return GroundTheme::volcanic;
    // Snow outranks the themes below: a maple valley is snow with the flag set and autumn without
    // it.
    if (spec.snow)
        return GroundTheme::snow;
    if (biome == "autumn" || hasWord(text, autumnWords))
        return GroundTheme::autumn;
    if (hasWord(text, bambooWords))
        return GroundTheme::bamboo;
    if (biome == "swamp" || hasWord(text, swampWords))
        return GroundTheme::swamp;
    if (hasWord(text, rockyCoastWords))
        return GroundTheme::rockyCoast;
    if (biome == "desert" || hasWord(text, desertWords))
        return GroundTheme::desert;
    return GroundTheme::plain;
}

}

GroundTheme of(const WorldSpec& spec)
{
    // Must hold whatever judge reads: a field used there but missing here would let two different
    // worlds share one answer.
    Key key { spec.id, spec.seed, biomeOf(spec), spec.snow, spec.prompt.value_or(""), spec.name };
    return memo().get(key, [&] { return judge(spec); });
}

std::uint64_t judgements()
{
    // Counts doubled work too: two threads judging the same new key add 2.
    return memo().judged();
}

}
