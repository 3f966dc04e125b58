/*
 * Sorts a world into a building culture, and separately decides whether it is east-Asian. Both
 * answers search the lowercased prompt and name for listed words and count the world's features,
 * but they treat a style differently: culture falls back to words when it does not know the style,
 * eastern never does. They can overlap, so a Tokyo world without a style is both city and eastern.
 */
#include "core/HalfWorld/Judgement/Culture.h"

#include "core/HalfWorld/Foundation/WorldSpec.h"
#include "core/HalfWorld/Judgement/LightKind.h"
#include "platform/text/Text.h"

#include <algorithm>
#include <span>
#include <string>
#include <string_view>

namespace dioravel::Houses {

namespace {

using Kind = WorldSpec::Feature::Kind;
using Words = std::span<const std::string_view>;

constexpr std::string_view cityWords[] { "city", "tokyo", "osaka", "shanghai", "hong kong", "seoul", "neon", "cyberpunk", "metropolis", "downtown",
    "skyscraper", "new york" };
constexpr std::string_view adobeWords[] { "adobe", "pueblo", "bazaar", "souk", "morocc", "egypt", "arabia" };
constexpr std::string_view eastAsianWords[] { "chinese", "china", "japan", "kyoto", "temple", "shrine", "pagoda", "zen", "bamboo", "samurai", "asian",
    "korea" };
constexpr std::string_view easternWords[] { "tokyo", "japan", "osaka", "kyoto", "shanghai", "hong kong", "seoul", "china", "chinese", "korea", "neon",
    "cyberpunk" };

// Plain substrings on purpose: "city" matches inside "velocity".
bool holdsAny(std::string_view text, Words words)
{
    return std::any_of(words.begin(), words.end(), [&](std::string_view word) { return text.find(word) != std::string_view::npos; });
}

std::string specText(const WorldSpec& spec)
{
    // The space keeps the prompt's end and the name's start from forming a listed word together.
    return Text::lowercased(spec.prompt.value_or("") + " " + spec.name);
}

// The planners write "eastasian"; older worlds were saved with "eastasia". Both mean the same.
bool isEastAsianStyle(std::string_view style)
{
    return style == "eastasian" || style == "eastasia";
}

}

Culture culture(const WorldSpec& spec, LightKind mood)
{
    if (spec.style) {
        const std::string& style = *spec.style;
        if (style == "medieval")
            return Culture::european;
        if (style == "modern")
            return Culture::city;
        if (isEastAsianStyle(style))
            return Culture::asian;
        if (style == "adobe")
            return Culture::desert;
    }
    std::string text = specText(spec);
    if (spec.count(Kind::tower) > 0 || holdsAny(text, cityWords))
        return Culture::city;
    // The order settles mixed worlds: without a style or towers, "chinese bazaar" is desert, since
    // adobe words are tried before east-Asian ones.
    if (mood == LightKind::arid || holdsAny(text, adobeWords))
        return Culture::desert;
    if (spec.count(Kind::pagoda) + spec.count(Kind::hall) > 0 || holdsAny(text, eastAsianWords))
        return Culture::asian;
    return Culture::european;
}

bool eastern(const WorldSpec& spec)
{
    // The style "modern" gives false here even when the prompt names Kyoto.
    if (spec.style)
        return isEastAsianStyle(*spec.style);
    if (holdsAny(specText(spec), easternWords))
        return true;
    return spec.count(Kind::torii) + spec.count(Kind::pagoda) > 0;
}

}
