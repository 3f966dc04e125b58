#include "core/HalfWorld/Judgement/LightLook.h"

#include "core/HalfWorld/Foundation/WorldSpec.h"

#include <gtest/gtest.h>

using namespace dioravel;
using Light::Look;
using Light::Mood;

namespace {

// Each mood's grade written out whole, field by field in declaration order.
struct MoodLookCase {
    Mood mood;
    Look expected;
};

const MoodLookCase moodLookCases[] = {
    { Mood::day, { 1, 1.1f, 1.12f, 1.1f, { 0.8f, 0.86f, 0.96f }, { 1.08f, 1, 0.84f }, { 0.03f, 0.02f, 0.03f },
        { 0.98f, 0.9f, 0.7f, 0.18f }, { 1, 0.86f, 0.55f, 0.05f }, 0.1f, 0.9f, 0.72f, 0.4f, 1.3f, 0.5f, 0.4f, 0,
        { 1, 0.78f, 0.42f }, 14, { 1, 0.92f, 0.6f }, 0.62, 0.03f, 0.85f, 0, { 0.7f, 0.74f, 0.72f }, 0.2f, 1, 1 } },
    { Mood::night, { 0.42f, 1.1f, 1.12f, 0.86f, { 0.62f, 0.74f, 1.18f }, { 0.96f, 0.98f, 1.1f }, { 0.015f, 0.025f, 0.07f },
        { 0.2f, 0.26f, 0.5f, 0.3f }, { 0.6f, 0.7f, 1, 0 }, 0.04f, 2.2f, 0.84f, 0.6f, 1.3f, 0.5f, 0.4f, 1,
        { 1, 0.78f, 0.42f }, 20, { 0.8f, 1, 0.6f }, 0.3, 0.045f, 1, 0, { 0.7f, 0.74f, 0.72f }, 0.2f, 1, 1 } },
    { Mood::gloom, { 0.82f, 1.1f, 1.06f, 0.78f, { 0.74f, 0.86f, 0.86f }, { 0.98f, 1.04f, 0.94f }, { 0.05f, 0.07f, 0.07f },
        { 0.62f, 0.72f, 0.7f, 0.42f }, { 0.75f, 0.9f, 0.85f, 0.05f }, 0.06f, 1.1f, 0.6f, 0.55f, 1.3f, 0.5f, 0.4f, 0.8f,
        { 0.7f, 1, 0.55f }, 26, { 0.75f, 1, 0.5f }, 0.35, 0.045f, 1, 0, { 0.7f, 0.74f, 0.72f }, 0.2f, 1, 1 } },
    { Mood::snow, { 0.84f, 1.35f, 1.18f, 0.95f, { 0.8f, 0.88f, 1.06f }, { 1.04f, 1, 0.94f }, { 0.02f, 0.03f, 0.05f },
        { 0.9f, 0.94f, 1, 0.13f }, { 1, 0.94f, 0.82f, 0.06f }, 0.05f, 0.6f, 0.86f, 0.55f, 1.3f, 0.5f, 0.4f, 0.2f,
        { 1, 0.78f, 0.42f }, 0, { 1, 0.92f, 0.6f }, 0.62, 0.045f, 1, 0, { 0.7f, 0.74f, 0.72f }, 0.2f, 1, 1 } },
    { Mood::arid, { 0.86f, 1.3f, 1.2f, 0.9f, { 0.78f, 0.84f, 1.02f }, { 1.05f, 1, 0.92f }, { 0.03f, 0.02f, 0.03f },
        { 1, 0.9f, 0.72f, 0.22f }, { 1, 0.9f, 0.62f, 0.06f }, 0.05f, 0.9f, 0.72f, 0.55f, 1.3f, 0.5f, 0.4f, 0,
        { 1, 0.78f, 0.42f }, 10, { 1, 0.95f, 0.8f }, 0.62, 0.045f, 0.62f, 0, { 0.7f, 0.74f, 0.72f }, 0.2f, 1, 1 } },
    { Mood::tropical, { 0.95f, 1.15f, 1.12f, 1.2f, { 0.8f, 0.92f, 1.02f }, { 1.06f, 1.02f, 0.9f }, { 0.03f, 0.02f, 0.03f },
        { 0.85f, 0.95f, 1, 0.16f }, { 1, 0.95f, 0.75f, 0.07f }, 0.08f, 0.9f, 0.72f, 0.55f, 1.3f, 0.5f, 0.4f, 0,
        { 1, 0.78f, 0.42f }, 8, { 1, 0.92f, 0.6f }, 0.62, 0.045f, 1, 0, { 0.7f, 0.74f, 0.72f }, 0.2f, 1, 1 } },
    { Mood::dusk, { 0.78f, 1.3f, 1.22f, 1.15f, { 0.6f, 0.55f, 0.95f }, { 1.32f, 0.86f, 0.6f }, { 0.03f, 0.02f, 0.03f },
        { 0.95f, 0.42f, 0.42f, 0.36f }, { 1, 0.6f, 0.35f, 0.16f }, 0.1f, 0.9f, 0.72f, 0.55f, 1.3f, 0.5f, 0.4f, 0.7f,
        { 1, 0.78f, 0.42f }, 18, { 1, 0.92f, 0.6f }, 0.66, 0.045f, 0.75f, 0, { 0.7f, 0.74f, 0.72f }, 0.2f, 1.9, 1 } },
    { Mood::dawn, { 0.88f, 1.12f, 1.04f, 0.92f, { 0.84f, 0.86f, 1.08f }, { 1.12f, 0.98f, 0.98f }, { 0.05f, 0.04f, 0.07f },
        { 1, 0.82f, 0.84f, 0.3f }, { 1, 0.82f, 0.78f, 0.12f }, 0.1f, 0.9f, 0.72f, 0.55f, 1.3f, 0.5f, 0.4f, 0.45f,
        { 1, 0.85f, 0.6f }, 10, { 1, 0.9f, 0.85f }, 0.5, 0.02f, 0.6f, 0.22f, { 0.92f, 0.86f, 0.9f }, 0.2f, 1.8, -1 } },
};

TEST(LightLook, EachMoodHasItsWholeGrade)
{
    for (const MoodLookCase& c : moodLookCases)
        EXPECT_EQ(Light::moodLook(c.mood), c.expected) << "mood " << int(c.mood);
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
        Mood mood;
        float exposure, bloom, bloomThreshold, fog, saturation;
        int motes;
        double shadowLength;
    };
    WorldSpec snowyNight = generatedWorld("a starry night");
    snowyNight.snow = true;
    WorldSpec snowyLava = planned(generatedWorld(nullptr), "day", "volcanic");
    snowyLava.snow = true;
    const Case cases[] = {
        { "a night planned as night is brighter", planned(generatedWorld(nullptr), "night", nullptr), false, Mood::night, 0.56f, 2.2f, 0.84f, 0, 0.86f, 20, 1 },
        { "a night by its prompt", generatedWorld("a starry night"), false, Mood::night, 0.42f, 2.2f, 0.84f, 0, 0.86f, 20, 1 },
        { "a gloom named after a bog is swampy", generatedWorld(nullptr, "Black Bog"), false, Mood::gloom, 0.74f, 1.1f, 0.6f, 0.3f, 0.62f, 30, 1 },
        { "an overcast gloom has no fog", planned(generatedWorld(nullptr), "overcast", nullptr), false, Mood::gloom, 0.82f, 1.1f, 0.6f, 0, 0.9f, 12, 1 },
        { "a volcanic dusk keeps dusk's shadows and takes lava colours", planned(generatedWorld(nullptr), "dusk", "volcanic"), false, Mood::dusk, 1, 1.5f, 0.6f, 0.12f, 1, 34, 1.9 },
        { "lava as the world's liquid", generatedWorld("a quiet town"), true, Mood::day, 1, 1.5f, 0.6f, 0.12f, 1, 34, 1 },
        { "snow caps the lava bloom last", snowyLava, false, Mood::snow, 1, 0.8f, 0.9f, 0.12f, 1, 34, 1 },
        { "a snowy night blooms 0.8, not 2.2", snowyNight, false, Mood::night, 0.42f, 0.8f, 0.9f, 0, 0.86f, 20, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Light::mood(c.spec), c.mood);
        Look look = Light::look(c.spec, c.mood, c.lava);
        EXPECT_EQ(look.exposure, c.exposure);
        EXPECT_EQ(look.bloom, c.bloom);
        EXPECT_EQ(look.bloomThreshold, c.bloomThreshold);
        EXPECT_EQ(look.fog, c.fog);
        EXPECT_EQ(look.saturation, c.saturation);
        EXPECT_EQ(look.motes, c.motes);
        EXPECT_EQ(look.shadowLength, c.shadowLength);
    }
    EXPECT_EQ(Light::look(planned(generatedWorld(nullptr), "dusk", "volcanic"), Mood::dusk, false).vignette, 0.55f);
}

}
