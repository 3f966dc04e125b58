/*
 * Checks the parts of Ambience that work without pictures: building one from a manifest's block,
 * picking biome and particles from a description, and reading the density from the user defaults.
 * A manifest's biome is taken as given, while its particles are filtered by name and its spots are
 * checked against the 896 x 512 plane. Most tests walk a table of cases, and a message with the
 * failing case's name or input tells the rows apart.
 */
#include "core/SideView/Ambience/Ambience.h"
#include "core/Primitives/JsonReader.h"

#include "core/SideView/AmbienceManifest.h"
#include "platform/files/Defaults.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <limits>

namespace dioravel {
namespace {

using Spots = AmbienceManifest::Spots;

// Comparisons with NaN are false, so a range check that only rejects numbers found outside would
// let it through. The spot tests use it for that reason.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

TEST(AmbienceFromManifest, EmptyBlockIsTheDefault)
{
    Ambience ambience { AmbienceManifest {} };
    EXPECT_EQ(ambience, Ambience {});
    EXPECT_EQ(ambience.biome, "any");
    EXPECT_EQ(ambience.particles, std::vector<std::string> { "leaf" });
}

TEST(AmbienceFromManifest, KeepsKnownParticlesInOrder)
{
    struct Case {
        std::vector<std::string> given;
        std::vector<std::string> expected;
    };
    // Unknown names are dropped, case matters ("Snow" is not "snow") and repeats stay. An empty
    // list stays empty: it does not fall back to the default leaf.
    const Case cases[] = {
        { { "rain", "snow", "leaf" }, { "snow", "leaf" } },
        { {}, {} },
        { { "Snow", "fog" }, {} },
        { { "dust", "petal", "dust" }, { "dust", "petal", "dust" } },
    };
    for (const auto& c : cases) {
        AmbienceManifest manifest;
        manifest.particles = c.given;
        EXPECT_EQ(Ambience(manifest).particles, c.expected);
    }
}

TEST(AmbienceFromManifest, BiomeStandsUnchanged)
{
    AmbienceManifest manifest;
    // Unlike particles, a biome is not looked up in a list of known names.
    manifest.biome = "swamp";
    EXPECT_EQ(Ambience(manifest).biome, "swamp");
}

TEST(AmbienceFromManifest, ReadsSpotsFromTheDecodedBlock)
{
    // An entry with too few numbers is dropped ([120], and the water with three), and surplus
    // numbers are ignored: [120, 300, 5] becomes (120, 300). Neither counts as a reading error, so
    // the reader stays ok.
    auto block = nlohmann::json::parse(R"({"spots": {"chimneys": [[120], [120, 300, 5]],
        "water": [[10, 20, 30], [10, 20, 30, 4.5]], "flowers": [[1.5, 2.5]]}})");
    JsonReader reader = JsonReader::withPath(block, "ambience");
    Ambience ambience { AmbienceManifest::read(reader) };
    ASSERT_TRUE(reader.ok());
    EXPECT_EQ(ambience.chimneys, (std::vector<Point> { { 120, 300 } }));
    EXPECT_EQ(ambience.water, (std::vector<Rect> { { 10, 20, 30, 4.5 } }));
    EXPECT_EQ(ambience.flowers, (std::vector<Point> { { 1.5, 2.5 } }));
}

// A manifest's numbers are held to the planes, so no spot can make a huge picture or node.
TEST(AmbienceFromManifest, SpotsAreHeldToThePlanes)
{
    struct Case {
        const char* name;
        std::vector<double> water;
        std::vector<Rect> expected;
    };
    // Rectangles are cut to the plane: 880 + 40 reaches past 896, leaving a width of 16, and 500 +
    // 40 past 512, leaving a height of 12. What has no area left, like the one starting at x =
    // 896, is dropped.
    const Case cases[] = {
        { "huge", { -100, -100, 1e12, 1e12 }, { { 0, 0, 896, 512 } } },
        { "overhanging", { 880, 500, 40, 40 }, { { 880, 500, 16, 12 } } },
        { "outside", { 900, 10, 20, 20 }, {} },
        { "negative size", { 100, 100, -20, 10 }, {} },
        { "not a number", { 100, nan, 20, 10 }, {} },
        { "infinite width", { 100, 100, inf, 10 }, {} },
        { "edge only", { 896, 0, 10, 10 }, {} },
    };
    for (const auto& c : cases) {
        AmbienceManifest manifest;
        manifest.spots = Spots { {}, { c.water }, {} };
        EXPECT_EQ(Ambience(manifest).water, c.expected) << c.name;
    }

    AmbienceManifest manifest;
    // Points are dropped when outside, not moved to the edge, and both edges count as inside:
    // (896, 512) stays but a y of 513 goes.
    std::vector<std::vector<double>> points { { 10, 10 }, { -1, 10 }, { 10, 513 }, { nan, 5 }, { 5, inf },
        { 896, 512 }, { 1e300, 1e300 }, { 0, 0 } };
    manifest.spots = Spots { points, {}, points };
    Ambience ambience(manifest);
    std::vector<Point> kept { { 10, 10 }, { 896, 512 }, { 0, 0 } };
    EXPECT_EQ(ambience.chimneys, kept);
    EXPECT_EQ(ambience.flowers, kept);
}

TEST(AmbienceWords, BiomeAndParticlesFromTheDescription)
{
    struct Case {
        const char* description;
        std::optional<std::string> biome;
        std::vector<std::string> particles; // for the biome found, "any" when none
    };
    // A biome needs a whole word in either case: "woodland" is no "wood", and the é keeps "snowé"
    // from being "snow", while a hyphen or comma ends a word. Particles are looser, as "petalled"
    // still gives petals.
    const Case cases[] = {
        { "cherry trees by the lake", "lake", { "petal" } },
        { "a frozen harbour", "arctic", { "snow" } },
        { "petalled towers", std::nullopt, { "petal" } },
        { "woodland paths", std::nullopt, { "leaf" } },
        { "an old wood", "forest", { "leaf" } },
        { "Dunes: a DESERT, at noon", "desert", { "dust" } },
        { "the town-square", "village", { "leaf" } },
        { "campus by the sea", "campus", { "leaf" } },
        { "Spring meadow", "forest", { "petal" } },
        { "", std::nullopt, { "leaf" } },
        { "snowé", std::nullopt, { "leaf" } },
    };
    for (const auto& c : cases) {
        auto biome = Ambience::biomeFrom(c.description);
        EXPECT_EQ(biome, c.biome) << c.description;
        EXPECT_EQ(Ambience::particlesFor(biome.value_or("any"), c.description), c.particles) << c.description;
    }
}

TEST(AmbienceWords, ParticlesByBiome)
{
    EXPECT_EQ(Ambience::particlesFor("arctic", ""), std::vector<std::string> { "snow" });
    EXPECT_EQ(Ambience::particlesFor("desert", ""), std::vector<std::string> { "dust" });
    EXPECT_EQ(Ambience::particlesFor("lake", ""), std::vector<std::string> { "petal" });
    EXPECT_EQ(Ambience::particlesFor("village", ""), std::vector<std::string> { "leaf" });
    // A word in the description outranks the biome, which alone would give snow.
    EXPECT_EQ(Ambience::particlesFor("arctic", "SAKURA"), std::vector<std::string> { "petal" });
}

TEST(AmbienceDensity, ReadsTheUserDefaultHeldToUnit)
{
    struct Case {
        nlohmann::json stored;
        double expected;
    };
    // Numbers are held to 0...1, whole ones included. Anything else gives 0.6, even true, which is
    // not read as 1.
    const Case cases[] = {
        { 1.7, 1 },
        { -1, 0 },
        { "high", 0.6 },
        { 0.25, 0.25 },
        { 1, 1 },
        { 0, 0 },
        { true, 0.6 },
        { nullptr, 0.6 },
    };
    // Registered values are never written, so the file stays absent.
    auto absent = std::filesystem::path(::testing::TempDir()) / "dioravel-ambience-density" / "defaults.json";
    for (const auto& c : cases) {
        Defaults defaults(absent);
        // A null case registers nothing, so it tests the missing key.
        if (!c.stored.is_null())
            defaults.registerDefaults({ { "havrelle.ambienceDensity", c.stored } });
        EXPECT_DOUBLE_EQ(Ambience::density(defaults), c.expected) << c.stored.dump();
    }
}

}
}
