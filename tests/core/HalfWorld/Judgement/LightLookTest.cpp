/*
 * Pins the picture grade of each mood at three levels: the bare table from Light::kindLook, the
 * changes Light::look makes for a particular world, and the rules that hold whichever mood is
 * passed in. The helpers generatedWorld and planned build the worlds. Light::look takes the mood
 * and the lava flag as arguments, so the tests can also pair one world with every mood.
 */
#include "core/HalfWorld/Judgement/LightLook.h"

#include "core/HalfWorld/Foundation/WorldSpec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <utility>

using namespace dioravel;
using Light::Look;

namespace {

// The order is that of the columns in the tables below: the value at index i of a row belongs to
// moods[i]. A new mood needs a new column in every row and a larger array size, as a std::array
// with too few values fills the rest with zeros.
constexpr LightKind moods[] = { LightKind::day, LightKind::night, LightKind::gloom, LightKind::snow, LightKind::arid, LightKind::tropical, LightKind::dusk,
    LightKind::dawn };

// The grade of each mood as the product's table gives it: one row per field, one column per mood
// in the order of `moods`.
TEST(LightLook, EachMoodMatchesTheGradeTable)
{
    using Light::Colour3;
    using Light::Colour4;
    // Each row pairs a pointer to a field with its eight values, so one loop can check them all.
    // In the exposure row, index 1 is night, hence 0.42. The comparison is exact, so the values
    // must be written with the same float literals.
    const std::pair<float Look::*, std::array<float, 8>> scalars[] = {
        { &Look::exposure, { 1, 0.42f, 0.82f, 0.84f, 0.86f, 0.95f, 0.78f, 0.88f } },
        { &Look::gamma, { 1.1f, 1.1f, 1.1f, 1.35f, 1.3f, 1.15f, 1.3f, 1.12f } },
        { &Look::contrast, { 1.12f, 1.12f, 1.06f, 1.18f, 1.2f, 1.12f, 1.22f, 1.04f } },
        { &Look::saturation, { 1.1f, 0.86f, 0.78f, 0.95f, 0.9f, 1.2f, 1.15f, 0.92f } },
        { &Look::dapple, { 0.1f, 0.04f, 0.06f, 0.05f, 0.05f, 0.08f, 0.1f, 0.1f } },
        { &Look::bloom, { 0.9f, 2.2f, 1.1f, 0.6f, 0.9f, 0.9f, 0.9f, 0.9f } },
        { &Look::bloomThreshold, { 0.72f, 0.84f, 0.6f, 0.86f, 0.72f, 0.72f, 0.72f, 0.72f } },
        { &Look::vignette, { 0.4f, 0.6f, 0.55f, 0.55f, 0.55f, 0.55f, 0.55f, 0.55f } },
        { &Look::glow, { 0, 1, 0.8f, 0.2f, 0, 0, 0.7f, 0.45f } },
        { &Look::blackPoint, { 0.03f, 0.045f, 0.045f, 0.045f, 0.045f, 0.045f, 0.045f, 0.02f } },
        { &Look::saturationCap, { 0.85f, 1, 1, 1, 0.62f, 1, 0.75f, 0.6f } },
        { &Look::fog, { 0, 0, 0, 0, 0, 0, 0, 0.22f } },
    };
    // These fields are doubles, and a pointer to a double member cannot share a table with
    // pointers to float members. Dawn, the last column, is the one mood whose shadows fall to the
    // other side.
    const std::pair<double Look::*, std::array<double, 8>> shadows[] = {
        { &Look::shadowStrength, { 0.62, 0.3, 0.35, 0.62, 0.62, 0.62, 0.66, 0.5 } },
        { &Look::shadowLength, { 1, 1, 1, 1, 1, 1, 1.9, 1.8 } },
        { &Look::shadowSide, { 1, 1, 1, 1, 1, 1, 1, -1 } },
    };
    // The values that several moods have in common, named once so that the rows below show which
    // moods differ.
    const Colour3 lamp { 1, 0.78f, 0.42f }, pollen { 1, 0.92f, 0.6f }, mist { 0.7f, 0.74f, 0.72f };
    const std::pair<Colour3 Look::*, std::array<Colour3, 8>> colours[] = {
        { &Look::shadowTint, { { { 0.8f, 0.86f, 0.96f }, { 0.62f, 0.74f, 1.18f }, { 0.74f, 0.86f, 0.86f }, { 0.8f, 0.88f, 1.06f }, { 0.78f, 0.84f, 1.02f }, { 0.8f, 0.92f, 1.02f }, { 0.6f, 0.55f, 0.95f }, { 0.84f, 0.86f, 1.08f } } } },
        { &Look::highTint, { { { 1.08f, 1, 0.84f }, { 0.96f, 0.98f, 1.1f }, { 0.98f, 1.04f, 0.94f }, { 1.04f, 1, 0.94f }, { 1.05f, 1, 0.92f }, { 1.06f, 1.02f, 0.9f }, { 1.32f, 0.86f, 0.6f }, { 1.12f, 0.98f, 0.98f } } } },
        { &Look::lift, { { { 0.03f, 0.02f, 0.03f }, { 0.015f, 0.025f, 0.07f }, { 0.05f, 0.07f, 0.07f }, { 0.02f, 0.03f, 0.05f }, { 0.03f, 0.02f, 0.03f }, { 0.03f, 0.02f, 0.03f }, { 0.03f, 0.02f, 0.03f }, { 0.05f, 0.04f, 0.07f } } } },
        { &Look::glowColour, { { lamp, lamp, { 0.7f, 1, 0.55f }, lamp, lamp, lamp, lamp, { 1, 0.85f, 0.6f } } } },
        { &Look::moteColour, { { pollen, { 0.8f, 1, 0.6f }, { 0.75f, 1, 0.5f }, pollen, { 1, 0.95f, 0.8f }, pollen, pollen, { 1, 0.9f, 0.85f } } } },
        { &Look::fogColour, { { mist, mist, mist, mist, mist, mist, mist, { 0.92f, 0.86f, 0.9f } } } },
    };
    // Washes have a fourth component, so they need a table of their own. Night's shafts have 0
    // there.
    const std::pair<Colour4 Look::*, std::array<Colour4, 8>> washes[] = {
        { &Look::haze, { { { 0.98f, 0.9f, 0.7f, 0.18f }, { 0.2f, 0.26f, 0.5f, 0.3f }, { 0.62f, 0.72f, 0.7f, 0.42f }, { 0.9f, 0.94f, 1, 0.13f }, { 1, 0.9f, 0.72f, 0.22f }, { 0.85f, 0.95f, 1, 0.16f }, { 0.95f, 0.42f, 0.42f, 0.36f }, { 1, 0.82f, 0.84f, 0.3f } } } },
        { &Look::shafts, { { { 1, 0.86f, 0.55f, 0.05f }, { 0.6f, 0.7f, 1, 0 }, { 0.75f, 0.9f, 0.85f, 0.05f }, { 1, 0.94f, 0.82f, 0.06f }, { 1, 0.9f, 0.62f, 0.06f }, { 1, 0.95f, 0.75f, 0.07f }, { 1, 0.6f, 0.35f, 0.16f }, { 1, 0.82f, 0.78f, 0.12f } } } },
    };
    const std::array<int, 8> motes { 14, 20, 26, 0, 10, 8, 18, 10 };
    for (std::size_t i = 0; i < std::size(moods); ++i) {
        SCOPED_TRACE(int(moods[i]));
        // The bare grade, before any world is considered. Light::look may change it: gloom has 26
        // motes here, but 30 for a bog and 12 under an overcast plan in the next test.
        const Look look = Light::kindLook(moods[i]);
        for (const auto& [field, row] : scalars)
            EXPECT_EQ(look.*field, row[i]);
        for (const auto& [field, row] : shadows)
            EXPECT_EQ(look.*field, row[i]);
        for (const auto& [field, row] : colours)
            EXPECT_EQ(look.*field, row[i]);
        for (const auto& [field, row] : washes)
            EXPECT_EQ(look.*field, row[i]);
        EXPECT_EQ(look.motes, motes[i]);
    }
}

WorldSpec generatedWorld(const char* prompt, const char* name = "World")
{
    WorldSpec spec;
    spec.layout = WorldSpec::Layout::generated;
    if (prompt)
        spec.prompt = prompt;
    spec.name = name;
    return spec;
}

// Takes the spec by value, so the caller's world is unchanged, and replaces any plan it had. With
// both arguments null the world still gets a plan, an empty one.
WorldSpec planned(WorldSpec spec, const char* light, const char* biome)
{
    LayoutPlan plan;
    if (light)
        plan.light = light;
    if (biome)
        plan.biome = biome;
    spec.plan = plan;
    return spec;
}

TEST(LightLook, WorldAdjustments)
{
    struct Case {
        const char* what;
        WorldSpec spec;
        bool lava;
        // Serves twice: it is the mood the world must be judged to have and the mood handed to
        // Light::look.
        LightKind mood;
        float exposure, bloom, bloomThreshold, fog, saturation;
        int motes;
        double shadowLength;
    };
    // The prompt keeps this world at night in spite of the snow flag, so the snow cap is seen on a
    // grade that is not snow's: bloom falls from 2.2 to 0.8.
    WorldSpec snowyNight = generatedWorld("a starry night");
    snowyNight.snow = true;
    // The volcanic biome brings the lava grade even though the lava flag of its row is false. The
    // lava bloom of 1.5 is then capped to 0.8, while the lava fog of 0.12 and its 34 motes remain.
    WorldSpec snowyLava = planned(generatedWorld(nullptr), "day", "volcanic");
    snowyLava.snow = true;
    // Compare the numbers with the table above. A night planned as night has exposure 0.56 instead
    // of 0.42, and the bog has exposure 0.74 and fog 0.3 instead of 0.82 and 0. The volcanic dusk
    // takes exposure 1 from the lava but keeps dusk's shadow length of 1.9.
    const Case cases[] = {
        { "a night planned as night is brighter", planned(generatedWorld(nullptr), "night", nullptr), false, LightKind::night, 0.56f, 2.2f, 0.84f, 0, 0.86f, 20, 1 },
        { "a night by its prompt", generatedWorld("a starry night"), false, LightKind::night, 0.42f, 2.2f, 0.84f, 0, 0.86f, 20, 1 },
        { "a gloom named after a bog is swampy", generatedWorld(nullptr, "Black Bog"), false, LightKind::gloom, 0.74f, 1.1f, 0.6f, 0.3f, 0.62f, 30, 1 },
        { "an overcast gloom has no fog", planned(generatedWorld(nullptr), "overcast", nullptr), false, LightKind::gloom, 0.82f, 1.1f, 0.6f, 0, 0.9f, 12, 1 },
        { "a volcanic dusk keeps dusk's shadows and takes lava colours", planned(generatedWorld(nullptr), "dusk", "volcanic"), false, LightKind::dusk, 1, 1.5f, 0.6f, 0.12f, 1, 34, 1.9 },
        { "lava as the world's liquid", generatedWorld("a quiet town"), true, LightKind::day, 1, 1.5f, 0.6f, 0.12f, 1, 34, 1 },
        { "snow caps the lava bloom last", snowyLava, false, LightKind::snow, 1, 0.8f, 0.9f, 0.12f, 1, 34, 1 },
        { "a snowy night blooms 0.8, not 2.2", snowyNight, false, LightKind::night, 0.42f, 0.8f, 0.9f, 0, 0.86f, 20, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Stops the whole test if the world has another mood, because the numbers after it would
        // then describe a pairing that Light::kind does not produce.
        ASSERT_EQ(Light::kind(c.spec), c.mood);
        Look look = Light::look(c.spec, c.mood, c.lava);
        EXPECT_EQ(look.exposure, c.exposure);
        EXPECT_EQ(look.bloom, c.bloom);
        EXPECT_EQ(look.bloomThreshold, c.bloomThreshold);
        EXPECT_EQ(look.fog, c.fog);
        EXPECT_EQ(look.saturation, c.saturation);
        EXPECT_EQ(look.motes, c.motes);
        EXPECT_EQ(look.shadowLength, c.shadowLength);
    }
    // Dusk's own vignette survives the lava grade; day's would be 0.4.
    EXPECT_EQ(Light::look(planned(generatedWorld(nullptr), "dusk", "volcanic"), LightKind::dusk, false).vignette, 0.55f);
}

// What holds for every mood: the lava override sets its own grade but keeps the mood's light
// patches, lift, vignette, black point and shadow geometry; the snow cap comes last; the focus
// band, blur and sun falloff never change.
TEST(LightLook, OverridesKeepWhatTheyDoNotSet)
{
    // The reference for the fields the lava grade sets itself: under every mood they must equal
    // these, taken from day.
    const Look lavaDay = Light::look(generatedWorld("a quiet town"), LightKind::day, true);
    for (LightKind mood : moods) {
        SCOPED_TRACE(int(mood));
        WorldSpec world = generatedWorld("a quiet town");
        const Look plain = Light::look(world, mood, false);
        const Look lava = Light::look(world, mood, true);
        // All pointers in a braced list must have one type, so the float fields and the double
        // shadow fields are looped over separately.
        for (auto field : { &Look::dapple, &Look::vignette, &Look::blackPoint })
            EXPECT_EQ(lava.*field, plain.*field);
        for (auto field : { &Look::shadowLength, &Look::shadowSide })
            EXPECT_EQ(lava.*field, plain.*field);
        EXPECT_EQ(lava.lift, plain.lift);
        for (auto field : { &Look::exposure, &Look::gamma, &Look::contrast, &Look::bloom, &Look::glow, &Look::fog })
            EXPECT_EQ(lava.*field, lavaDay.*field);
        EXPECT_EQ(lava.haze, lavaDay.haze);
        EXPECT_EQ(lava.motes, lavaDay.motes);

        // Set only after plain and lava were computed, so those two stay free of the snow cap and
        // can serve as its input below.
        world.snow = true;
        for (bool lavaLiquid : { false, true }) {
            const Look snowy = Light::look(world, mood, lavaLiquid);
            EXPECT_EQ(snowy.bloomThreshold, 0.9f);
            // The cap can only lower the bloom: lava's 1.5 becomes 0.8, while a bloom of 0.6 would
            // stay as it is. The threshold, in contrast, is replaced outright.
            EXPECT_EQ(snowy.bloom, std::min((lavaLiquid ? lava : plain).bloom, 0.8f));
            for (const Look& look : { plain, lava, snowy }) {
                EXPECT_EQ(look.blur, 1.3f);
                EXPECT_EQ(look.focusY, 0.5f);
                EXPECT_EQ(look.focusBand, 0.4f);
                EXPECT_EQ(look.sunFalloff, 0.2f);
            }
        }
    }
}

}
