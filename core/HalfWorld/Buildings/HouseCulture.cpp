#include "core/HalfWorld/Buildings/HouseCulture.h"

#include "core/HalfWorld/Foundation/DrawingGlobals.h"
#include "core/HalfWorld/Foundation/Theme.h"
#include "core/HalfWorld/Foundation/WorldSpec.h"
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

constexpr RGBA darkViolet { 28, 20, 40, 255 };
constexpr RGBA warmLight { 255, 240, 200, 255 };
constexpr RGBA white { 255, 255, 255, 255 };

// Plain substrings on purpose: "city" matches inside "velocity".
bool holdsAny(std::string_view text, Words words)
{
    return std::any_of(words.begin(), words.end(), [&](std::string_view word) { return text.find(word) != std::string_view::npos; });
}

std::string specText(const WorldSpec& spec)
{
    return Text::lowercased(spec.prompt.value_or("") + " " + spec.name);
}

// The planners write "eastasian"; older worlds were saved with "eastasia". Both mean the same.
bool isEastAsianStyle(std::string_view style)
{
    return style == "eastasian" || style == "eastasia";
}

}

Culture culture(const WorldSpec& spec)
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
    if (PostFX::mood(spec) == PostFX::Mood::arid || holdsAny(text, adobeWords))
        return Culture::desert;
    if (spec.count(Kind::pagoda) + spec.count(Kind::hall) > 0 || holdsAny(text, eastAsianWords))
        return Culture::asian;
    return Culture::european;
}

bool eastern(const WorldSpec& spec)
{
    if (spec.style)
        return isEastAsianStyle(*spec.style);
    if (holdsAny(specText(spec), easternWords))
        return true;
    return spec.count(Kind::torii) + spec.count(Kind::pagoda) > 0;
}

Ramp ramp(RGBA c, int n)
{
    if (n <= 0)
        return {};
    if (n == 1)
        return { c };
    Ramp shades;
    shades.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        double t = double(i) / double(n - 1);
        shades.push_back(t < 0.5 ? c.mix(darkViolet, (0.5 - t) * 1.3) : c.mix(warmLight, (t - 0.5) * 0.9));
    }
    return shades;
}

Ramp snowRamp()
{
    const Palette& p = Pal::p;
    return { p.snowShade.scaled(0.72), p.snowShade, p.cap, p.capTop, p.grassTip, white, white };
}

double litChance(PostFX::Mood mood)
{
    switch (mood) {
    case PostFX::Mood::night:
        return 0.85;
    case PostFX::Mood::gloom:
        return 0.7;
    case PostFX::Mood::snow:
        return 0.5;
    case PostFX::Mood::dusk:
        return 0.6;
    case PostFX::Mood::dawn:
        return 0.35;
    case PostFX::Mood::day:
    case PostFX::Mood::arid:
    case PostFX::Mood::tropical:
        return 0;
    }
    return 0;
}

double litChance()
{
    return litChance(PostFX::mood(Theme::current.spec));
}

}
