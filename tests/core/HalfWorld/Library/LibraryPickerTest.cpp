/*
 * Checks how LibraryPicker goes from a world description to a chosen asset: biomes and words form
 * a Context, gates and scores turn assets into weighted candidates, and a seed picks one. Tests
 * that need assets write manifests through a TestLibrary, load them and hold the result in a
 * SharedLibrary, because the picker calls take no library argument. Picks are recognised by canvas
 * size, so assets that must be told apart need different sizes. The last tests cover the fallback
 * to built-in art and the shrinking of scaled assets.
 */
#include "core/HalfWorld/Library/LibraryPicker.h"
#include "core/HalfWorld/Buildings/Features.h"
#include "core/HalfWorld/Foundation/PaintContext.h"
#include "core/HalfWorld/Foundation/Palette.h"
#include "core/HalfWorld/Props/PropLibraryArt.h"
#include "tests/core/HalfWorld/Library/TestLibrary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace dioravel {
namespace {

using nlohmann::json;
using test::TestLibrary;
using Role = LibraryPicker::Role;

// The key stays empty here, so gates and scores are tested on biomes, words and times alone.
LibraryPicker::Context context(std::vector<std::string> biomes, std::set<std::string, std::less<>> words = {}, std::vector<std::string> time = {}, bool snow = false)
{
    return { std::move(biomes), std::move(words), std::move(time), snow, "" };
}

// Values in extra replace the defaults, so { "size", { 8, 10 } } overrides the 6 by 6 given here.
// An asset without "biomes" or "time" is thereby unrestricted in the tests below.
json asset(const char* id, const char* category, json extra = json::object())
{
    // nlohmann::json turns a list of pairs that each start with a string into an object, while {
    // 6, 6 } stays an array.
    json manifest = { { "id", id }, { "category", category }, { "size", { 6, 6 } } };
    manifest.update(extra);
    return manifest;
}

// A library written from manifests; every asset gets a sheet of its frames.
std::shared_ptr<const AssetLibrary> library(TestLibrary& lib, const std::vector<json>& manifests)
{
    // The manifest's size is that of one frame; "frames" is optional and counts as 1 when absent.
    // Loading comes after the loop, once each manifest and its sheet have been handed over.
    for (const json& m : manifests) {
        Canvas sheet = TestLibrary::strip(m["size"][0], m["size"][1], m.value("frames", 1));
        lib.asset(m["category"].get<std::string>() + "/" + m["id"].get<std::string>(), m, &sheet);
    }
    return lib.load();
}

// Gives text such as "8x10", or "none" when nothing was picked, so a missing pick can be compared
// like any other result.
std::string idOf(const std::optional<PropArt>& art)
{
    // The test sheets colour frame 0 alike; tell assets apart by their canvas size instead.
    return art ? std::to_string(art->canvas->width()) + "x" + std::to_string(art->canvas->height()) : "none";
}

TEST(LibraryPicker, LibraryBiomes)
{
    using Words = std::set<std::string, std::less<>>;
    struct Case {
        const char* key;
        bool snow;
        std::optional<std::string_view> skeleton;
        Words words;
        std::vector<std::string> biomes;
    };
    // Order matters: a "town" key puts village first, while the word "castle" adds village after
    // the forest. Desert and arctic take no village even when the words ask for one. A known
    // skeleton can replace the key's biomes, as oasis does for a meadow, but "noSuchKind" changes
    // nothing.
    const std::vector<Case> cases {
        { "town", false, std::nullopt, { "lake", "cottage" }, { "village", "forest", "lake" } },
        { "desert", false, std::nullopt, { "village" }, { "desert" } },
        { "meadow", true, std::nullopt, { "village" }, { "arctic" } },
        { "snow", false, std::nullopt, {}, { "arctic" } },
        { "meadow", false, "oasis", {}, { "desert" } },
        { "meadow", false, "harbour", {}, { "village", "forest" } },
        { "beach", false, std::nullopt, { "pond" }, { "lake", "forest" } },
        { "meadow", false, "swampIslands", {}, { "lake", "forest" } },
        { "forest", false, "noSuchKind", { "castle" }, { "forest", "village" } },
        { "forest", false, std::nullopt, { "garden" }, { "forest", "village" } },
        { "fae", false, std::nullopt, {}, { "forest" } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(LibraryPicker::libraryBiomes(c.key, c.snow, c.skeleton, c.words), c.biomes) << c.key;
}

TEST(LibraryPicker, ContextOfAWorld)
{
    // The same spec is altered step by step, so the later checks rest on the earlier assignments:
    // the plan stays set when snow is switched on.
    WorldSpec spec;
    spec.name = "Ignored";
    spec.prompt = "A harbour town by the lake";
    spec.time = "night";
    spec.skeleton = "harbour";
    // With no override, the prompt's words and the skeleton shape the biomes: "lake" in the prompt
    // puts lake at the end of the list.
    LibraryPicker::Context c = LibraryPicker::context(spec, std::nullopt);
    EXPECT_EQ(c.words.count("harbour"), 1u);
    EXPECT_EQ(c.time, std::vector<std::string> { "night" });
    EXPECT_EQ(c.biomes, (std::vector<std::string> { "village", "forest", "lake" }));
    // A key passed in is used as the context's key as it stands.
    EXPECT_EQ(LibraryPicker::context(spec, "desert").key, "desert");
    // Without a passed key, the plan's biome becomes the key.
    spec.plan = LayoutPlan {};
    spec.plan->biome = "swamp";
    EXPECT_EQ(LibraryPicker::context(spec, std::nullopt).key, "swamp");
    spec.snow = true;
    // No village joins an arctic list, but the lake does.
    EXPECT_EQ(LibraryPicker::context(spec, std::nullopt).biomes, (std::vector<std::string> { "arctic", "lake" }));
}

TEST(LibraryPicker, TagsAndGates)
{
    LibraryAsset snowy = *LibraryAsset::fromJson(asset("Snowy_Pine", "tree"), "/x");
    LibraryAsset lily = *LibraryAsset::fromJson(asset("big_lily_pad", "plant", { { "tags", { "water" } } }), "/x");
    // Tags are compared without case, against the whole id or its parts: "Snowy_Pine" answers to
    // "pine" and "snowy_pine". "snow" is merely the start of a part, so it does not match.
    EXPECT_TRUE(LibraryPicker::tagged(snowy, "pine"));
    EXPECT_TRUE(LibraryPicker::tagged(snowy, "snowy_pine"));
    EXPECT_FALSE(LibraryPicker::tagged(snowy, "snow"));
    EXPECT_TRUE(LibraryPicker::tagged(lily, "lily-pad")); // a dashed tag is looked for in the id
    EXPECT_TRUE(LibraryPicker::tagged(lily, "water"));

    // "snowy" is the snow gate's key with a "y": an arctic world opens it, a plain forest does not.
    EXPECT_TRUE(LibraryPicker::allowed(snowy, context({ "arctic" })));
    EXPECT_FALSE(LibraryPicker::allowed(snowy, context({ "forest" }, { "oak" })));
    // One word of the world is enough to open the gate, even though the biome is still forest.
    EXPECT_TRUE(LibraryPicker::allowed(snowy, context({ "forest" }, { "winter" })));
    EXPECT_TRUE(LibraryPicker::allowed(lily, context({ "forest" })));
}

TEST(LibraryPicker, BiomeScores)
{
    // A match with the first biome scores 2, with the second 1.5, and an asset that names no biome
    // gets 0.5 anywhere. No match gives an empty optional, not zero: the asset is refused, as "e"
    // is in the next test.
    LibraryAsset forest = *LibraryAsset::fromJson(asset("a", "tree", { { "biomes", { "forest" } } }), "/x");
    LibraryAsset lake = *LibraryAsset::fromJson(asset("b", "tree", { { "biomes", { "lake" } } }), "/x");
    LibraryAsset any = *LibraryAsset::fromJson(asset("c", "tree"), "/x");
    EXPECT_EQ(LibraryPicker::biomeScore(forest, context({})), 2.0); // no biomes: forest is primary
    EXPECT_EQ(LibraryPicker::biomeScore(lake, context({ "forest", "lake" })), 1.5);
    EXPECT_EQ(LibraryPicker::biomeScore(any, context({ "desert" })), 0.5);
    EXPECT_FALSE(LibraryPicker::biomeScore(lake, context({ "desert" })));
}

TEST(LibraryPicker, CandidatesAreCutAtFourAndAHalfBelowTheBest)
{
    // Locals are destroyed in reverse order, so the shared library goes before the TestLibrary it
    // was loaded from.
    TestLibrary lib;
    test::SharedLibrary shared(library(lib, {
                                                asset("a", "tree", { { "biomes", { "village" } }, { "tags", { "oak", "big", "tall" } } }), // 1.5 + 1.5 + 6 = 9
                                                asset("b", "tree", { { "biomes", { "village" } }, { "tags", { "big" } } }), // 1.5 + 3 = 4.5
                                                asset("c", "tree", { { "tags", { "tall" } } }), // 0.5 + 3 = 3.5: cut
                                                asset("d", "tree", { { "frames", 2 }, { "loop", false }, { "tags", { "oak", "big", "tall" } } }), // plays once: never generic
                                                asset("e", "tree", { { "biomes", { "desert" } } }), // no biome score
                                                asset("f", "tree", { { "time", { "noon" } }, { "biomes", { "village" } }, { "tags", { "big", "tall", "oak" } } }), // wrong time
                                                asset("g", "plant", { { "biomes", { "village" } }, { "tags", { "big", "tall", "oak" } } }), // another category
                                            }));
    // Village is second in the list, hence 1.5. The words "big" and "tall" add 3 each; the other
    // 1.5 that "a" has comes from "oak", which is not among the words.
    auto cs = LibraryPicker::candidates(Role::tree, context({ "forest", "village" }, { "big", "tall" }, { "night" }));
    std::map<std::string, double> weights;
    for (const LibraryPicker::Candidate& c : cs)
        weights[c.asset->id] = c.weight;
    // The weights fit 2^(score / 1.5): 9 gives 2^6 = 64 and 4.5 gives 2^3 = 8. "b" lies exactly
    // 4.5 below the best and stays, so the limit is inclusive; "c" lies 5.5 below and goes.
    EXPECT_EQ(weights, (std::map<std::string, double> { { "a", std::pow(2.0, 6) }, { "b", std::pow(2.0, 3) } }));
}

TEST(LibraryPicker, TagRulesOfTheRoles)
{
    // None of these assets names a biome, so the desert world refuses none of them on that ground
    // and the differences come from the roles' tag rules.
    TestLibrary lib;
    test::SharedLibrary shared(library(lib, {
                                                asset("fern", "plant"),
                                                asset("daisy", "plant"),
                                                asset("reeds", "plant", { { "tags", { "reed" } } }),
                                                asset("boulder", "rock"),
                                                asset("cairn", "rock"),
                                            }));
    auto ids = [](Role role) {
        std::vector<std::string> out;
        for (const LibraryPicker::Candidate& c : LibraryPicker::candidates(role, context({ "desert" })))
            out.push_back(c.asset->id);
        return out;
    };
    EXPECT_EQ(ids(Role::bush), std::vector<std::string> { "fern" });
    // The expected order is by id, although fern was written first. Reeds are a plant by category
    // but are kept out of both plant roles.
    EXPECT_EQ(ids(Role::plant), (std::vector<std::string> { "daisy", "fern" }));
    EXPECT_EQ(ids(Role::rock), std::vector<std::string> { "boulder" });
    // No asset has the tree category, and the role gets an empty list instead of something from
    // another category.
    EXPECT_TRUE(ids(Role::tree).empty());
}

TEST(LibraryPicker, WeightedPicksAreSeededAndFollowTheWeights)
{
    TestLibrary lib;
    test::SharedLibrary shared(library(lib, {
                                                asset("a", "tree", { { "size", { 8, 10 } }, { "biomes", { "village" } }, { "tags", { "oak", "big", "tall" } } }),
                                                asset("b", "tree", { { "size", { 6, 6 } }, { "biomes", { "village" } }, { "tags", { "big" } } }),
                                            }));
    // Same biomes and words as in the cut-off test, so the scores are again 9 and 4.5.
    LibraryPicker::Context c = context({ "forest", "village" }, { "big", "tall" });
    int a = 0;
    std::set<std::string> seen;
    // Each seed is asked twice, since a pick has to depend on the seed and not on earlier calls.
    // The seeds are fixed, so the share counted below is the same on each run.
    for (std::int64_t seed = 0; seed < 1000; ++seed) {
        std::string picked = idOf(LibraryPicker::art(Role::tree, c, seed));
        EXPECT_EQ(picked, idOf(LibraryPicker::art(Role::tree, c, seed)));
        a += picked == "8x10";
        seen.insert(picked);
    }
    // Both sizes have to turn up: a lighter candidate is rarer but not shut out. The tolerance
    // below allows shares from about 0.85 to 0.93 around 64 / 72 = 0.889.
    EXPECT_EQ(seen, (std::set<std::string> { "6x6", "8x10" }));
    // Weights 64 and 8: about 8 picks in 9 are the first.
    EXPECT_NEAR(a / 1000.0, 64.0 / 72.0, 0.04);
}

TEST(LibraryPicker, DeadTreesAreNamedButNotPickedUnlessTheWorldSaysSo)
{
    TestLibrary lib;
    test::SharedLibrary shared(library(lib, { asset("dead_oak", "tree") }));
    EXPECT_FALSE(LibraryPicker::art(Role::tree, context({ "forest" }, { "meadow" }), 1));
    EXPECT_TRUE(LibraryPicker::art(Role::tree, context({ "forest" }, { "spooky" }), 1));
    // Here the request itself says "dead", which lets the tree through although the world's words
    // do not.
    EXPECT_TRUE(LibraryPicker::named("dead tree", context({ "forest" }, { "meadow" }), 1));
    EXPECT_FALSE(LibraryPicker::named("oak", context({ "forest" }, { "meadow" }), 1)); // gates hold for other names
}

TEST(LibraryPicker, NamedThings)
{
    TestLibrary lib;
    // Sizes differ throughout, so idOf names exactly one asset. "cloud_well" also holds the word
    // "well", to show that the category is looked at as well as the id.
    test::SharedLibrary shared(library(lib, {
                                                asset("lily_pad", "plant", { { "size", { 5, 3 } } }),
                                                asset("bell", "effect", { { "size", { 4, 9 } }, { "frames", 3 }, { "loop", false } }),
                                                asset("cloud_well", "sky", { { "size", { 7, 7 } } }),
                                                asset("old-well", "structure", { { "size", { 9, 9 } }, { "biomes", { "desert" } } }),
                                                asset("stone-well", "structure", { { "size", { 10, 10 } }, { "biomes", { "forest" } } }),
                                                asset("night_lamp", "structure", { { "size", { 3, 3 } }, { "time", { "night" } } }),
                                            }));
    auto c = context({ "forest" });
    // Outer spaces, capitals and the plural "s" do not keep the request from finding lily_pad.
    EXPECT_EQ(idOf(LibraryPicker::named("  Lily Pads ", c, 3)), "5x3"); // through the synonyms
    EXPECT_EQ(idOf(LibraryPicker::named("bell", c, 3)), "4x9"); // plays once, but may be named
    // Of the two wells only the one that suits the world's biome remains; the sky one never counts.
    for (std::int64_t seed = 0; seed < 20; ++seed)
        EXPECT_EQ(idOf(LibraryPicker::named("well", c, seed)), "10x10");
    // Where no well suits the world, every well stays a candidate.
    EXPECT_NE(idOf(LibraryPicker::named("well", context({ "arctic" }), 1)), "none");
    // This world lists no time, so an asset marked for night is still found. A world at noon drops
    // it, as the next line shows.
    EXPECT_EQ(idOf(LibraryPicker::named("night lamp", c, 1)), "3x3");
    EXPECT_EQ(idOf(LibraryPicker::named("lamp", context({ "forest" }, {}, { "noon" }), 1)), "none");
    // An empty name matches nothing rather than everything.
    EXPECT_EQ(idOf(LibraryPicker::named("", c, 1)), "none");
}

TEST(LibraryPicker, AnEmptyLibraryFallsBackToTheCatalog)
{
    TestLibrary lib;
    // An empty library is still put in place, so the results below come from a library known to
    // hold nothing.
    test::SharedLibrary shared(lib.load());
    const PaintContext paint {};
    auto c = context({ "forest" });
    // Neither art nor named has a fallback: they return an empty optional, and decor is the call
    // that turns to built-in art.
    EXPECT_FALSE(LibraryPicker::art(Role::tree, c, 1));
    EXPECT_FALSE(LibraryPicker::named("well", c, 1));
    std::optional<PropArt> flowers = LibraryPicker::decor("flowers", c, 4, paint);
    ASSERT_TRUE(flowers);
    // "flowers" becomes the catalog's "flower pots" with the same seed. The canvases are
    // dereferenced to compare pixels, since two separate drawings are never the same pointer.
    EXPECT_EQ(*flowers->canvas, *PropLibrary::art("flower pots", 4, paint).canvas);
    EXPECT_EQ(*LibraryPicker::decor("lantern", c, 4, paint)->canvas, *Features::lantern(paint).canvas);
    // A word that neither source knows gives an empty optional, so callers of decor must allow for
    // that.
    EXPECT_FALSE(LibraryPicker::decor("zzqx", c, 4, paint));
}

TEST(LibraryPicker, ScaledAssetsAreShrunkAndKeepTheirAnimation)
{
    TestLibrary lib;
    // Scale 2 divides the 8 pixel frame, giving a canvas 4 wide. The divisor is also kept in the
    // animation's source, beside the two idle frames.
    test::SharedLibrary shared(library(lib, { asset("big_fox", "creature", { { "size", { 8, 8 } }, { "scale", 2 }, { "frames", 2 }, { "states", { { "idle", { 0, 2 } } } } }) }));
    std::optional<PropArt> art = LibraryPicker::named("fox", context({ "forest" }), 1);
    ASSERT_TRUE(art);
    EXPECT_EQ(art->canvas->width(), 4);
    ASSERT_TRUE(art->anim);
    EXPECT_EQ(art->anim->states.at("idle").size(), 2u);
    EXPECT_EQ(art->anim->source->divide, 2);
}

}
}
