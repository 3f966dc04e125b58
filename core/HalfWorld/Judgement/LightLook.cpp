/*
 * Turns a light kind into the full set of grading numbers and colours for the scene. Tables hold
 * one column per kind; kindLook copies one column into a Look, and look then adjusts it in turn
 * for planned nights, gloom, lava and snow. A later step may overwrite what an earlier one set, so
 * their order decides the result. The tables are constants and the result is returned by value, so
 * no call affects another.
 */
#include "core/HalfWorld/Judgement/LightLook.h"

#include "core/HalfWorld/Foundation/WorldSpec.h"
#include "platform/text/Text.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace dioravel::Light {

namespace {

// Must equal the number of LightKind values. A new kind also needs a value in every table: a
// numeric row left one short still compiles and reads 0 there.
constexpr int moodCount = 8;
using Row = std::array<float, moodCount>;
using Row3 = std::array<Colour3, moodCount>;
using Row4 = std::array<Colour4, moodCount>;

// Columns in the order of LightKind: day, night, gloom, snow, arid, tropical, dusk, dawn.
constexpr Row exposures { 1, 0.42f, 0.82f, 0.84f, 0.86f, 0.95f, 0.78f, 0.88f };
constexpr Row gammas { 1.1f, 1.1f, 1.1f, 1.35f, 1.3f, 1.15f, 1.3f, 1.12f };
constexpr Row contrasts { 1.12f, 1.12f, 1.06f, 1.18f, 1.2f, 1.12f, 1.22f, 1.04f };
constexpr Row saturations { 1.1f, 0.86f, 0.78f, 0.95f, 0.9f, 1.2f, 1.15f, 0.92f };
constexpr Row3 shadowTints { { { 0.8f, 0.86f, 0.96f }, { 0.62f, 0.74f, 1.18f }, { 0.74f, 0.86f, 0.86f }, { 0.8f, 0.88f, 1.06f },
    { 0.78f, 0.84f, 1.02f }, { 0.8f, 0.92f, 1.02f }, { 0.6f, 0.55f, 0.95f }, { 0.84f, 0.86f, 1.08f } } };
constexpr Row3 highTints { { { 1.08f, 1, 0.84f }, { 0.96f, 0.98f, 1.1f }, { 0.98f, 1.04f, 0.94f }, { 1.04f, 1, 0.94f },
    { 1.05f, 1, 0.92f }, { 1.06f, 1.02f, 0.9f }, { 1.32f, 0.86f, 0.6f }, { 1.12f, 0.98f, 0.98f } } };
constexpr Row3 lifts { { { 0.03f, 0.02f, 0.03f }, { 0.015f, 0.025f, 0.07f }, { 0.05f, 0.07f, 0.07f }, { 0.02f, 0.03f, 0.05f },
    { 0.03f, 0.02f, 0.03f }, { 0.03f, 0.02f, 0.03f }, { 0.03f, 0.02f, 0.03f }, { 0.05f, 0.04f, 0.07f } } };
constexpr Row4 hazes { { { 0.98f, 0.9f, 0.7f, 0.18f }, { 0.2f, 0.26f, 0.5f, 0.3f }, { 0.62f, 0.72f, 0.7f, 0.42f },
    { 0.9f, 0.94f, 1, 0.13f }, { 1, 0.9f, 0.72f, 0.22f }, { 0.85f, 0.95f, 1, 0.16f }, { 0.95f, 0.42f, 0.42f, 0.36f },
    { 1, 0.82f, 0.84f, 0.3f } } };
constexpr Row4 shaftses { { { 1, 0.86f, 0.55f, 0.05f }, { 0.6f, 0.7f, 1, 0 }, { 0.75f, 0.9f, 0.85f, 0.05f },
    { 1, 0.94f, 0.82f, 0.06f }, { 1, 0.9f, 0.62f, 0.06f }, { 1, 0.95f, 0.75f, 0.07f }, { 1, 0.6f, 0.35f, 0.16f },
    { 1, 0.82f, 0.78f, 0.12f } } };
constexpr Row dapples { 0.1f, 0.04f, 0.06f, 0.05f, 0.05f, 0.08f, 0.1f, 0.1f };
constexpr Row blooms { 0.9f, 2.2f, 1.1f, 0.6f, 0.9f, 0.9f, 0.9f, 0.9f };
constexpr Row bloomThresholds { 0.72f, 0.84f, 0.6f, 0.86f, 0.72f, 0.72f, 0.72f, 0.72f };
constexpr Row vignettes { 0.4f, 0.6f, 0.55f, 0.55f, 0.55f, 0.55f, 0.55f, 0.55f };
// Day, arid and tropical have no glow, while night has the full 1.
constexpr Row glows { 0, 1, 0.8f, 0.2f, 0, 0, 0.7f, 0.45f };
constexpr Colour3 lampColour { 1, 0.78f, 0.42f };
constexpr Row3 glowColours { { lampColour, lampColour, { 0.7f, 1, 0.55f }, lampColour, lampColour, lampColour, lampColour,
    { 1, 0.85f, 0.6f } } };
constexpr std::array<int, moodCount> moteCounts { 14, 20, 26, 0, 10, 8, 18, 10 };
constexpr Colour3 pollen { 1, 0.92f, 0.6f };
constexpr Row3 moteColours { { pollen, { 0.8f, 1, 0.6f }, { 0.75f, 1, 0.5f }, pollen, { 1, 0.95f, 0.8f }, pollen, pollen,
    { 1, 0.9f, 0.85f } } };
constexpr std::array<double, moodCount> shadowStrengths { 0.62, 0.3, 0.35, 0.62, 0.62, 0.62, 0.66, 0.5 };
constexpr Row blackPoints { 0.03f, 0.045f, 0.045f, 0.045f, 0.045f, 0.045f, 0.045f, 0.02f };
constexpr Row saturationCaps { 0.85f, 1, 1, 1, 0.62f, 1, 0.75f, 0.6f };
// Dawn alone gets fog from the table; swamps and lava set theirs later, and mist is just the
// colour for kinds whose strength here is 0.
constexpr Row fogs { 0, 0, 0, 0, 0, 0, 0, 0.22f };
constexpr Colour3 mist { 0.7f, 0.74f, 0.72f };
constexpr Row3 fogColours { { mist, mist, mist, mist, mist, mist, mist, { 0.92f, 0.86f, 0.9f } } };
// Only dusk and dawn stretch their shadows, and dawn alone has the opposite sign in the side table
// below.
constexpr std::array<double, moodCount> shadowLengths { 1, 1, 1, 1, 1, 1, 1.9, 1.8 };
constexpr std::array<double, moodCount> shadowSides { 1, 1, 1, 1, 1, 1, 1, -1 };

// Brighter than the table's 0.42, and used only when the plan itself asks for night.
constexpr float plannedNightExposure = 0.56f;
constexpr float snowBloomThreshold = 0.9f;
constexpr float snowBloomCap = 0.8f;

// The biome settles it without building the text; otherwise one listed word is enough, even inside
// a longer one such as "boggy".
bool swampy(const WorldSpec& spec)
{
    if (spec.plan && spec.plan->biome == "swamp")
        return true;
    std::string text = Text::lowercased(spec.prompt.value_or("") + " " + spec.name);
    constexpr std::string_view words[] = { "swamp", "haunted", "marsh", "bog", "spooky", "graveyard", "witch" };
    return std::any_of(std::begin(words), std::end(words), [&](std::string_view word) { return text.find(word) != std::string::npos; });
}

void makeGloomy(Look& look, bool swamp)
{
    if (swamp) {
        look.fogColour = { 0.62f, 0.72f, 0.66f };
        look.fog = 0.3f;
        look.moteColour = { 0.6f, 1, 0.65f };
        look.glowColour = { 0.55f, 1, 0.6f };
        look.glow = 1;
        look.exposure = 0.74f;
        look.motes = 30;
        look.saturation = 0.62f;
    } else {
        look.moteColour = { 1, 0.95f, 0.75f };
        look.glowColour = { 1, 0.8f, 0.5f };
        look.glow = 0.5f;
        look.motes = 12;
        look.saturation = 0.9f;
    }
}

// Leaves lift, dapple, vignette, black point, shadow length and shadow side as the light kind set
// them, so a lava world at dawn still has shadows of length 1.8 on dawn's side.
void makeLava(Look& look)
{
    look.exposure = 1;
    look.gamma = 1.15f;
    look.contrast = 1.15f;
    look.saturation = 1;
    look.shadowTint = { 0.72f, 0.7f, 0.82f };
    look.highTint = { 1.15f, 0.92f, 0.78f };
    look.haze = { 0.55f, 0.22f, 0.14f, 0.32f };
    look.shafts = { 1, 0.5f, 0.25f, 0.04f };
    look.bloom = 1.5f;
    look.bloomThreshold = 0.6f;
    look.glow = 0.8f;
    look.glowColour = { 1, 0.55f, 0.25f };
    look.motes = 34;
    look.moteColour = { 1, 0.55f, 0.2f };
    look.shadowStrength = 0.55;
    look.saturationCap = 0.85f;
    look.fog = 0.12f;
    look.fogColour = { 0.3f, 0.24f, 0.24f };
}

}

Look kindLook(LightKind kind)
{
    // The enumerator's value is the column, so reordering LightKind without reordering every table
    // would mix up the looks.
    auto m = std::size_t(kind);
    Look look;
    look.exposure = exposures[m];
    look.gamma = gammas[m];
    look.contrast = contrasts[m];
    look.saturation = saturations[m];
    look.shadowTint = shadowTints[m];
    look.highTint = highTints[m];
    look.lift = lifts[m];
    look.haze = hazes[m];
    look.shafts = shaftses[m];
    look.dapple = dapples[m];
    look.bloom = blooms[m];
    look.bloomThreshold = bloomThresholds[m];
    look.vignette = vignettes[m];
    look.glow = glows[m];
    look.glowColour = glowColours[m];
    look.motes = moteCounts[m];
    look.moteColour = moteColours[m];
    look.shadowStrength = shadowStrengths[m];
    look.blackPoint = blackPoints[m];
    look.saturationCap = saturationCaps[m];
    look.fog = fogs[m];
    look.fogColour = fogColours[m];
    look.shadowLength = shadowLengths[m];
    look.shadowSide = shadowSides[m];
    return look;
}

Look look(const WorldSpec& spec, LightKind m, bool lavaLiquid)
{
    Look look = kindLook(m);
    if (m == LightKind::night)
        look.exposure = spec.plan && spec.plan->light == "night" ? plannedNightExposure : exposures[std::size_t(LightKind::night)];
    if (m == LightKind::gloom)
        makeGloomy(look, swampy(spec));
    // Comes after night and gloom so that lava wins: a planned night in a volcanic biome gets
    // exposure 1, not 0.56.
    if (lavaLiquid || (spec.plan && spec.plan->biome == "volcanic"))
        makeLava(look);
    // Runs last and follows the flag, not the kind: a bloom of 2.2 at night or 1.5 over lava drops
    // to 0.8, while the snow kind's 0.6 stays. A snow kind judged from words alone keeps its table
    // threshold of 0.86.
    if (spec.snow) {
        look.bloomThreshold = snowBloomThreshold;
        look.bloom = std::min(look.bloom, snowBloomCap);
    }
    return look;
}

}
