/*
 * Checks a world description as a plain value and as JSON. The tests read the built-in worlds and
 * generatedWorld(), change copies of them, and compare equality, hashes, feature counts and wall
 * rows. The JSON tests write a spec, pass it through text or damage one key, and read it back, so
 * writing, reading and equality have to agree on the same fields.
 */
#include "core/HalfWorld/Foundation/WorldSpec.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <limits>

using namespace dioravel;

namespace {

WorldSpec generatedWorld()
{
    WorldSpec spec = WorldSpec::arctic();
    spec.id = "frost-harbour";
    spec.name = "Frost Harbour";
    spec.prompt = "a frozen harbour town";
    // The largest 64-bit value fits neither a signed 64-bit integer nor a double exactly, so a
    // reader that goes through either one would change it and fail the round trip.
    spec.seed = 0xFFFFFFFFFFFFFFFF;
    spec.layout = WorldSpec::Layout::generated;
    // Palm is listed twice with a cactus between, so that counting has to add separate entries
    // instead of stopping at the first.
    spec.features = std::vector<WorldSpec::Feature> { { WorldSpec::Feature::Kind::palm, 2 }, { WorldSpec::Feature::Kind::cactus, 1 },
        { WorldSpec::Feature::Kind::palm, 3 } };
    spec.walls = WorldSpec::Walls::cliff;
    spec.wallHeight = 3;
    spec.streets = true;
    LayoutPlan plan;
    plan.grid = { std::string(24, '~'), std::string(24, '.') };
    plan.props = { { "tree", 1, 2 } };
    spec.plan = plan;
    spec.style = "nordic";
    spec.skeleton = "harbour";
    spec.keyProps = std::vector<std::string> { "boat", "crane" };
    spec.liquid = "ice";
    spec.time = "dusk";
    spec.fog = 0.3;
    spec.ambience = std::vector<std::string> { "smoke" };
    return spec;
}

}

TEST(WorldSpec, BuiltInsAndDerivedValues)
{
    const WorldSpec& village = WorldSpec::village();
    EXPECT_EQ(village.id, "village");
    EXPECT_EQ(village.palette, Palette::village);
    EXPECT_EQ(village.seed, 1u);
    EXPECT_FALSE(village.prompt || village.features || village.plan || village.fog);
    const WorldSpec& arctic = WorldSpec::arctic();
    EXPECT_EQ(arctic.name, "Arctic");
    EXPECT_TRUE(arctic.snow && arctic.frozenSea);
    EXPECT_EQ(arctic.sea, WorldSpec::SeaSide::west);
    EXPECT_EQ(arctic.trees, WorldSpec::Trees::pine);
    EXPECT_EQ(arctic.bushes, WorldSpec::Bushes::berry);
    EXPECT_EQ(arctic.palette, Palette::arctic);

    WorldSpec spec = generatedWorld();
    EXPECT_EQ(spec.count(WorldSpec::Feature::Kind::palm), 5);
    EXPECT_EQ(spec.count(WorldSpec::Feature::Kind::tower), 0);
    // An absent list and an empty one both count as 0, yet the two specs stay unequal and must
    // hash apart, as checked further down.
    spec.features.reset();
    EXPECT_EQ(spec.count(WorldSpec::Feature::Kind::palm), 0);
    WorldSpec empty = spec;
    empty.features = std::vector<WorldSpec::Feature> {};
    EXPECT_EQ(empty.count(WorldSpec::Feature::Kind::palm), 0);
    // Counts from a file may be anything: their sums are held where callers can add several.
    using Kind = WorldSpec::Feature::Kind;
    // The third case adds 2147483647 and -2147483648 to get -1 and leaves the palm entry out. The
    // limit must therefore apply to the total: cutting each entry to plus or minus maxCount first
    // would give 0. A plain int sum would overflow in the first two cases before the limit could
    // act.
    const int most = std::numeric_limits<int>::max(), least = std::numeric_limits<int>::min();
    struct CountCase {
        std::vector<WorldSpec::Feature> features;
        int count;
    };
    const CountCase counts[] = {
        { { { Kind::tower, most }, { Kind::tower, most } }, WorldSpec::maxCount },
        { { { Kind::tower, least }, { Kind::tower, least } }, -WorldSpec::maxCount },
        { { { Kind::tower, most }, { Kind::tower, least }, { Kind::palm, most } }, -1 },
    };
    for (const CountCase& c : counts) {
        WorldSpec counted = spec;
        counted.features = c.features;
        EXPECT_EQ(counted.count(Kind::tower), c.count);
    }
    EXPECT_NE(empty, spec);
    EXPECT_NE(std::hash<WorldSpec> {}(empty), std::hash<WorldSpec> {}(spec));
    EXPECT_EQ(std::hash<WorldSpec> {}(generatedWorld()), std::hash<WorldSpec> {}(generatedWorld()));

    struct FaceCase {
        std::optional<int> wallHeight;
        int rows;
    };
    // Rows are held between 2 and 4: an absent height gives 2, -5 is raised to 2, 3 passes
    // unchanged and 9 is cut to 4.
    const FaceCase faces[] = { { std::nullopt, 2 }, { 1, 2 }, { 2, 2 }, { 3, 3 }, { 4, 4 }, { 9, 4 }, { -5, 2 } };
    for (const FaceCase& c : faces) {
        spec.wallHeight = c.wallHeight;
        EXPECT_EQ(spec.faceRows(), c.rows);
    }
}

// Matching is exact in both case and spacing: a capital letter or an added space gives nullopt,
// not the nearest name.
TEST(WorldSpec, RawValuesAreExact)
{
    EXPECT_EQ(fromRawValue<WorldSpec::Layout>("generated"), WorldSpec::Layout::generated);
    EXPECT_EQ(fromRawValue<WorldSpec::Layout>("Generated"), std::nullopt);
    EXPECT_EQ(fromRawValue<WorldSpec::Feature::Kind>("streetlamp"), WorldSpec::Feature::Kind::streetlamp);
    EXPECT_EQ(fromRawValue<WorldSpec::Feature::Kind>("street lamp"), std::nullopt);
    EXPECT_EQ(rawValue(WorldSpec::Walls::cliff), "cliff");
    EXPECT_EQ(allCases<WorldSpec::Feature::Kind>().size(), 12u);
    EXPECT_EQ(allCases<WorldSpec::Trees>().back(), WorldSpec::Trees::none);
}

TEST(WorldSpec, JsonRoundTrip)
{
    for (const WorldSpec& spec : { WorldSpec::village(), WorldSpec::arctic(), generatedWorld() }) {
        // Going through text makes the reader work on what the parser produces, not on the number
        // types that toJson stored.
        nlohmann::json json = nlohmann::json::parse(spec.toJson().dump());
        Result<WorldSpec> read = WorldSpec::fromJson(json);
        ASSERT_TRUE(read.ok()) << read.error().message;
        EXPECT_EQ(*read, spec);
    }
    std::string text = generatedWorld().toJson().dump();
    // The digits must be those of 2^64 - 1; a seed written through a double would be rounded to
    // 2^64.
    EXPECT_NE(text.find("\"seed\":18446744073709551615"), std::string::npos);

    nlohmann::json village = WorldSpec::village().toJson();
    EXPECT_EQ(village.size(), 22u); // the required fields but the absent prompt
    EXPECT_FALSE(village.contains("fog"));
    EXPECT_FALSE(village.contains("prompt"));
}

TEST(WorldSpec, JsonReadingRules)
{
    const nlohmann::json good = generatedWorld().toJson();
    struct Case {
        const char* what;
        std::function<void(nlohmann::json&)> change;
        bool reads;
    };
    // The changes index into features and plan, so the base spec must have both. The optional fog
    // may be null or missing, while a missing treeCount fails the whole read. Number types are
    // strict in one direction: the integer 1 is accepted for a real, but 4.5 is refused for an
    // integer.
    const Case cases[] = {
        { "missing treeCount", [](nlohmann::json& j) { j.erase("treeCount"); }, false },
        { "missing palette key", [](nlohmann::json& j) { j["palette"].erase("moss"); }, false },
        { "null fog", [](nlohmann::json& j) { j["fog"] = nullptr; }, true },
        { "missing fog", [](nlohmann::json& j) { j.erase("fog"); }, true },
        { "unknown key", [](nlohmann::json& j) { j["somethingElse"] = { 1, 2 }; }, true },
        { "capital layout", [](nlohmann::json& j) { j["layout"] = "Generated"; }, false },
        { "unknown trees", [](nlohmann::json& j) { j["trees"] = "palm"; }, false },
        { "string for a number", [](nlohmann::json& j) { j["rocks"] = "4"; }, false },
        { "fraction for an integer", [](nlohmann::json& j) { j["rocks"] = 4.5; }, false },
        { "negative seed", [](nlohmann::json& j) { j["seed"] = -1; }, false },
        { "fractional seed", [](nlohmann::json& j) { j["seed"] = 1.5; }, false },
        { "number for a Boolean", [](nlohmann::json& j) { j["snow"] = 1; }, false },
        { "integer for a real", [](nlohmann::json& j) { j["paving"] = 1; }, true },
        { "unknown feature kind", [](nlohmann::json& j) { j["features"][0]["kind"] = "castle"; }, false },
        { "feature without count", [](nlohmann::json& j) { j["features"][0].erase("count"); }, false },
        { "bad colour", [](nlohmann::json& j) { j["palette"]["grass"] = "green"; }, false },
        { "plan without props", [](nlohmann::json& j) { j["plan"].erase("props"); }, false },
        { "not an object", [](nlohmann::json& j) { j = nlohmann::json::array(); }, false },
    };
    for (const Case& c : cases) {
        nlohmann::json json = good;
        c.change(json);
        Result<WorldSpec> read = WorldSpec::fromJson(json);
        EXPECT_EQ(read.ok(), c.reads) << c.what << (read.ok() ? "" : ": " + read.error().message);
    }
    nlohmann::json nullFog = good;
    // A null is read as an absent value and left out on writing, so the null itself does not
    // survive a round trip.
    nullFog["fog"] = nullptr;
    Result<WorldSpec> read = WorldSpec::fromJson(nullFog);
    ASSERT_TRUE(read.ok());
    EXPECT_FALSE(read->fog);
    EXPECT_FALSE(read->toJson().contains("fog"));
}
