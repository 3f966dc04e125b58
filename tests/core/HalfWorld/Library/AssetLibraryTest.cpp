/*
 * Covers the way from a manifest to a drawable prop. LibraryAsset::fromJson() reads and bounds one
 * manifest, AssetLibrary gathers assets from an index or its category folders, scored() ranks
 * them, and texture(), frames() and libraryPropArt() cut pictures from an asset's sheet. The
 * manifest tests work on JSON in memory through read() and base(). Tests that load a library fill
 * a TestLibrary folder first, and log lines are captured where a failure has to be reported.
 */
#include "core/HalfWorld/Library/AssetLibrary.h"
#include "tests/core/HalfWorld/Library/TestLibrary.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>

namespace dioravel {
namespace {

using nlohmann::json;
using test::TestLibrary;

std::optional<LibraryAsset> read(const json& manifest) { return LibraryAsset::fromJson(manifest, "/lib/creature/x"); }

// A manifest with just the required keys. extra is merged at the top level, so a key given there
// replaces the whole value, such as both numbers of the size. A key can be replaced this way but
// not removed.
json base(json extra = json::object())
{
    json manifest = { { "id", "Fox" }, { "category", "creature" }, { "size", { 16, 12 } } };
    manifest.update(extra);
    return manifest;
}

TEST(LibraryAsset, DefaultsOfAManifestWithOnlyItsRequiredKeys)
{
    std::optional<LibraryAsset> fox = read(base());
    ASSERT_TRUE(fox);
    EXPECT_EQ(fox->id, "Fox");
    EXPECT_EQ(fox->size, (LibraryAsset::Size { 16, 12 }));
    EXPECT_TRUE(fox->tags.empty());
    EXPECT_EQ(fox->biomes, std::vector<std::string> { "any" });
    EXPECT_EQ(fox->time, std::vector<std::string> { "any" });
    EXPECT_EQ(fox->frames, 1);
    EXPECT_EQ(fox->fps, 0);
    EXPECT_FALSE(fox->loop);
    // The default anchor is the middle of the bottom row: 16 / 2 = 8 and 12 - 1 = 11, with rows
    // counted from 0.
    EXPECT_EQ(fox->anchor, (LibraryAsset::Anchor { 8, 11 }));
    EXPECT_EQ(fox->layer, "ground");
    EXPECT_EQ(fox->sway, 0);
    EXPECT_EQ(fox->footprint, (LibraryAsset::Size { 0, 0 }));
    EXPECT_EQ(fox->scale, 1);
    EXPECT_FALSE(fox->motion);
    EXPECT_TRUE(fox->states.empty());
    EXPECT_EQ(fox->folder, "/lib/creature/x");
}

TEST(LibraryAsset, ManifestKeysAndTheirEdgeCases)
{
    struct Case {
        const char* name;
        json manifest;
        std::function<void(const LibraryAsset&)> check;
    };
    // None of these odd values costs the asset: they are dropped, truncated, clamped or replaced
    // by a default, and the manifest still loads. In the next test a required key or the size
    // itself is wrong, and nothing is loaded.
    const std::vector<Case> cases {
        { "tags and biomes are lower-cased, non-strings dropped", base({ { "tags", { "Big", 3, "FIRE" } }, { "biomes", { "Forest" } } }),
            [](const LibraryAsset& a) {
                EXPECT_EQ(a.tags, (std::vector<std::string> { "big", "fire" }));
                EXPECT_EQ(a.biomes, std::vector<std::string> { "forest" });
            } },
        { "an empty biome list means any", base({ { "biomes", json::array() }, { "time", json::array() } }),
            [](const LibraryAsset& a) {
                EXPECT_EQ(a.biomes, std::vector<std::string> { "any" });
                EXPECT_EQ(a.time, std::vector<std::string> { "any" });
            } },
        { "a fractional size is truncated", base({ { "size", { 0.5, 16 } } }), [](const LibraryAsset& a) { EXPECT_EQ(a.size, (LibraryAsset::Size { 0, 16 })); } },
        { "size numbers are picked out of a mixed list", base({ { "size", { "w", 4, 5 } } }), [](const LibraryAsset& a) { EXPECT_EQ(a.size, (LibraryAsset::Size { 4, 5 })); } },
        { "frames 0 is one still frame", base({ { "frames", 0 } }),
            [](const LibraryAsset& a) {
                EXPECT_EQ(a.frames, 1);
                EXPECT_FALSE(a.loop);
            } },
        { "four frames loop unless told", base({ { "frames", 4 } }),
            [](const LibraryAsset& a) {
                // Without a loop key the frame count decides: 4 frames loop, a single one does
                // not.
                EXPECT_EQ(a.frames, 4);
                EXPECT_TRUE(a.loop);
            } },
        { "an explicit loop wins", base({ { "frames", 4 }, { "loop", false } }), [](const LibraryAsset& a) { EXPECT_FALSE(a.loop); } },
        { "a sky asset is anchored at its middle and drawn on the sky layer", json { { "id", "c" }, { "category", "sky" }, { "size", { 40, 20 } } },
            [](const LibraryAsset& a) {
                EXPECT_EQ(a.anchor, (LibraryAsset::Anchor { 20, 10 }));
                EXPECT_EQ(a.layer, "sky");
            } },
        { "a tree stands on its bottom row", json { { "id", "t" }, { "category", "tree" }, { "size", { 32, 48 } } },
            [](const LibraryAsset& a) {
                // 32 / 2 = 16 across and 48 - 1 = 47 down. The same sum uses the size before it is
                // truncated, so the 5.5 by 9.5 asset below gets 2.75 and 8.5.
                EXPECT_EQ(a.anchor, (LibraryAsset::Anchor { 16, 47 }));
                EXPECT_EQ(a.layer, "ground");
            } },
        { "the default anchor uses the size as written", base({ { "size", { 5.5, 9.5 } } }), [](const LibraryAsset& a) { EXPECT_EQ(a.anchor, (LibraryAsset::Anchor { 2.75, 8.5 })); } },
        { "an anchor needs exactly two numbers", base({ { "anchor", { 1, 2, 3 } } }), [](const LibraryAsset& a) { EXPECT_EQ(a.anchor, (LibraryAsset::Anchor { 8, 11 })); } },
        { "sway above 1 is 1", base({ { "sway", 3 } }), [](const LibraryAsset& a) { EXPECT_EQ(a.sway, 1); } },
        { "sway below 0 is 0", base({ { "sway", -1 } }), [](const LibraryAsset& a) { EXPECT_EQ(a.sway, 0); } },
        { "footprint and scale are truncated", base({ { "footprint", { 2.7, 1.2 } }, { "scale", 2.9 } }),
            [](const LibraryAsset& a) {
                EXPECT_EQ(a.footprint, (LibraryAsset::Size { 2, 1 }));
                EXPECT_EQ(a.scale, 2);
            } },
        { "a scale below 1 is 1", base({ { "scale", 0 } }), [](const LibraryAsset& a) { EXPECT_EQ(a.scale, 1); } },
        { "motion needs a kind", base({ { "motion", { { "speed", 3 } } } }), [](const LibraryAsset& a) { EXPECT_FALSE(a.motion); } },
        { "motion defaults its numbers", base({ { "motion", { { "kind", "hop" }, { "speed", 2 } } } }),
            [](const LibraryAsset& a) { EXPECT_EQ(a.motion, (LibraryAsset::Motion { "hop", 2, 0 })); } },
        { "states inside the strip are kept, the others dropped",
            base({ { "frames", 6 }, { "states", { { "idle", { 0, 2.9 } }, { "walk", { 4, 4 } }, { "none", { 0, 0 } }, { "back", { -1, 2 } }, { "act", { "x", 2, 4 } }, { "odd", { 1 } } } } }),
            [](const LibraryAsset& a) {
                // idle has its 2.9 cut to 2, and act loses its text entry, which leaves two
                // numbers. back starts before the first frame and odd has only one number. A bad
                // state costs neither the other states nor the asset.
                EXPECT_EQ(a.states, (std::map<std::string, LibraryAsset::State> { { "idle", { 0, 2 } }, { "act", { 2, 4 } } }));
            } },
        // Numbers a file may hold but no sprite needs: held to bounds before anything is made of them.
        { "a huge frame count is clamped", base({ { "frames", 1e300 } }), [](const LibraryAsset& a) { EXPECT_EQ(a.frames, LibraryAsset::maxFrames); } },
        { "a huge scale and footprint are clamped", base({ { "scale", 1e30 }, { "footprint", { -1e30, 1e30 } } }),
            [](const LibraryAsset& a) {
                // Casting a double such as 1e30 to int is undefined behaviour in C++, so the bound
                // has to be applied while the value is still a double.
                EXPECT_EQ(a.scale, LibraryAsset::maxScale);
                EXPECT_EQ(a.footprint, (LibraryAsset::Size { 0, LibraryAsset::maxFootprint }));
            } },
        { "a huge state is dropped", base({ { "frames", 4 }, { "states", { { "idle", { 1e300, 1e300 } } } } }), [](const LibraryAsset& a) { EXPECT_TRUE(a.states.empty()); } },
    };
    for (const Case& c : cases) {
        // Names the case in failures inside check too, which does not know the case it serves.
        SCOPED_TRACE(c.name);
        std::optional<LibraryAsset> asset = read(c.manifest);
        ASSERT_TRUE(asset);
        c.check(*asset);
    }
}

TEST(LibraryAsset, ManifestsThatYieldNoAsset)
{
    // A bad size is not clamped but refuses the asset, for 16385 as for 0. The number is judged as
    // written, which is why 0.5 passed above although it truncates to 0. Cases that lack a key are
    // spelled out because base() cannot take one away.
    const std::vector<std::pair<const char*, json>> cases {
        { "no id", json { { "category", "creature" }, { "size", { 4, 4 } } } },
        { "an id that is no string", base({ { "id", 5 } }) },
        { "no category", json { { "id", "a" }, { "size", { 4, 4 } } } },
        { "one size number", base({ { "size", { 16 } } }) },
        { "three size numbers", base({ { "size", { 1, 2, 3 } } }) },
        { "a zero size", base({ { "size", { 0, 16 } } }) },
        { "a negative size", base({ { "size", { 4, -1 } } }) },
        { "a size no sheet can have", base({ { "size", { 16385, 4 } } }) },
        { "a size beyond every integer", base({ { "size", { 4, 1e300 } } }) },
        { "not an object", json::array({ 1, 2 }) },
    };
    for (const auto& [name, manifest] : cases)
        EXPECT_FALSE(read(manifest)) << name;
}

TEST(AssetLibrary, AnIndexEntryIsItsOwnManifestWhenItHoldsASize)
{
    TestLibrary lib;
    // a is complete in the index, so its manifest.json with another id is not used. b has only a
    // path and is read from its folder. c leads to a file that is not JSON and the last entry has
    // no path, so two of the four remain.
    lib.index({ { "assets", { { { "path", "a" }, { "id", "from-index" }, { "category", "rock" }, { "size", { 4, 4 } } }, { { "path", "b" } }, { { "path", "c" } }, { { "id", "no-path" } } } } });
    lib.write("a/manifest.json", base({ { "id", "from-manifest" } }).dump());
    lib.write("b/manifest.json", base({ { "id", "b" } }).dump());
    lib.write("c/manifest.json", "not json");
    auto library = lib.load();
    ASSERT_EQ(library->all().size(), 2u);
    EXPECT_EQ(library->all()[0].id, "b"); // creature sorts before rock
    EXPECT_EQ(library->all()[1].id, "from-index");
    // An asset taken from the index still gets root plus path as its folder, since its sheet.png
    // is looked for there.
    EXPECT_EQ(library->all()[1].folder, lib.root() / "a");
}

TEST(AssetLibrary, IndexShapes)
{
    struct Case {
        const char* name;
        json index;
        std::vector<std::string> ids;
    };
    json one = { { "path", "x" }, { "id", "x" }, { "category", "rock" }, { "size", { 4, 4 } } };
    // json::array is spelled out because a brace list of one entry may be taken for the entry
    // itself.
    const std::vector<Case> cases {
        { "an object with an asset list", json { { "assets", json::array({ one }) } }, { "x" } },
        { "a bare list", json::array({ one }), { "x" } },
        { "a list holding a non-object: empty, and no scan", json { { "assets", json::array({ one, 5 }) } }, {} },
        { "an object without a list: empty, and no scan", json { { "things", json::array({ one }) } }, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestLibrary lib;
        // A valid asset that only a scan would find: if a wrongly shaped index led to a scan, it
        // would turn up in the ids.
        lib.still("tree", "scanned");
        lib.index(c.index);
        auto library = lib.load();
        std::vector<std::string> ids;
        for (const LibraryAsset& a : library->all())
            ids.push_back(a.id);
        EXPECT_EQ(ids, c.ids);
    }
}

TEST(AssetLibrary, WithoutAReadableIndexTheCategoryFoldersAreScanned)
{
    TestLibrary lib;
    lib.still("effect", "twin");
    lib.still("creature", "twin");
    lib.still("creature", "ant");
    // Dropped without a log line of its own. The manifest in misc is sound, but that folder is not
    // among the categories scanned.
    lib.write("creature/broken/manifest.json", "{");
    lib.write("misc/ignored/manifest.json", base().dump());
    test::CapturedLog log;
    // This index exists but does not parse. That leads to a scan, unlike an index that parses and
    // has the wrong shape, and it accounts for the one log line.
    lib.write("index.json", "[");
    auto library = lib.load();
    std::vector<std::string> ids;
    for (const LibraryAsset& a : library->all())
        ids.push_back(a.id + "/" + a.category);
    EXPECT_EQ(ids, (std::vector<std::string> { "ant/creature", "twin/creature", "twin/effect" }));
    // Two assets share this id; asset() gives the one that comes first in the sorted list, and it
    // minds the case.
    ASSERT_TRUE(library->asset("twin"));
    EXPECT_EQ(library->asset("twin")->category, "creature");
    EXPECT_FALSE(library->asset("Twin"));
    EXPECT_EQ(library->assets("effect").size(), 1u);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("AssetLibrary: " + (lib.root() / "index.json").string()), std::string::npos) << log.lines[0];
}

TEST(AssetLibrary, FoldersOutsideTheLibraryAreRefusedWithALineNamingThem)
{
    TestLibrary lib;
    test::TempFolder outside;
    std::filesystem::create_directories(outside / "evil");
    std::ofstream(outside / "evil" / "manifest.json") << base({ { "id", "evil" } }).dump();
    std::filesystem::create_symlink(outside / "evil", lib.root() / "link");
    std::filesystem::create_directories(lib.root() / "creature");
    std::filesystem::create_symlink(outside / "evil", lib.root() / "creature" / "linked");
    // Four ways out: a relative path upwards, an absolute path, a link inside the root, and a path
    // that goes down before it climbs out. The link's own path looks like any inner folder, so
    // links have to be resolved before the comparison with the root.
    lib.index({ { "assets", { { { "path", "../outside" } }, { { "path", (outside / "evil").string() } }, { { "path", "link" } }, { { "path", "fine/../../x" } } } } });
    test::CapturedLog log;
    EXPECT_TRUE(lib.load()->all().empty());
    ASSERT_EQ(log.lines.size(), 4u);
    EXPECT_EQ(log.lines[0], "AssetLibrary: refused asset \"../outside\": its folder lies outside the library at " + lib.root().string());
    EXPECT_NE(log.lines[2].find("\"link\""), std::string::npos);

    // Without an index the category folders are scanned, and creature/linked is met there. A
    // missing index prints nothing, so the only line is the refusal.
    std::filesystem::remove(lib.root() / "index.json");
    log.lines.clear();
    EXPECT_TRUE(lib.load()->all().empty());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("linked"), std::string::npos);
}

TEST(AssetLibrary, ASheetLinkedOutOfTheLibraryIsNotRead)
{
    TestLibrary lib;
    test::TempFolder outside;
    Canvas sheet = TestLibrary::strip(4, 4, 1);
    (void)ImageIO::writePng(outside / "sheet.png", sheet.image());
    lib.asset("rock/r", json { { "id", "r" }, { "category", "rock" }, { "size", { 4, 4 } } });
    // The asset's folder must exist by now and hold no sheet.png, or create_symlink throws. That
    // folder lies inside the library, so the asset is loaded, and the refusal comes only when its
    // picture is asked for.
    std::filesystem::create_symlink(outside / "sheet.png", lib.root() / "rock" / "r" / "sheet.png");
    auto library = lib.load();
    test::CapturedLog log;
    EXPECT_FALSE(library->texture(library->all().at(0), 0));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("refused the sheet of r"), std::string::npos) << log.lines[0];
}

TEST(AssetLibrary, Locate)
{
    TestLibrary lib;
    {
        test::ScopedEnv env("HAVRELLE_LIBRARY", lib.root().string());
        EXPECT_EQ(AssetLibrary::locate(), lib.root());
    }
    test::ScopedEnv env("HAVRELLE_LIBRARY", (lib.root() / "missing").string());
    // A folder that does not exist is passed over. The test leaves open what is returned instead.
    EXPECT_NE(AssetLibrary::locate(), lib.root() / "missing");
}

TEST(AssetLibrary, WithoutARootTheLibraryIsEmpty)
{
    test::TempFolder empty;
    AssetLibrary library(empty.path());
    EXPECT_TRUE(library.all().empty());
    EXPECT_TRUE(library.scored({ "x" }, {}, {}, std::nullopt, false).empty());
}

TEST(AssetLibrary, Scored)
{
    TestLibrary lib;
    // Keys left out count as "any": pine and fox name no biome or time, and cactus no time. fox
    // bears the tag oak, so it can tie with the tree whose id is Oak.
    lib.index(json::array({
        { { "path", "a" }, { "id", "Oak" }, { "category", "tree" }, { "size", { 4, 4 } }, { "biomes", { "forest" } }, { "time", { "night" } } },
        { { "path", "b" }, { "id", "pine" }, { "category", "tree" }, { "size", { 4, 4 } }, { "tags", { "tall", "green", "tall" } } },
        { { "path", "c" }, { "id", "cactus" }, { "category", "tree" }, { "size", { 4, 4 } }, { "biomes", { "desert" } } },
        { { "path", "d" }, { "id", "fox" }, { "category", "creature" }, { "size", { 4, 4 } }, { "tags", { "oak" } } },
    }));
    auto library = lib.load();
    using Ranked = std::vector<std::pair<std::string, double>>;
    // Keeps id and score, so order and value are compared together. The scores are sums of 3, 2,
    // 1, 0.5 and 0.25, which a double holds exactly, so plain equality is enough.
    auto ranked = [&](std::vector<std::string> tags, std::vector<std::string> biomes, std::vector<std::string> time, std::optional<std::string_view> category, bool require) {
        Ranked out;
        for (const AssetLibrary::Scored& s : library->scored(tags, biomes, time, category, require))
            out.emplace_back(s.asset->id, s.score);
        return out;
    };
    // Biome and time "any" filter nothing; scores come from tags alone, ties by id.
    EXPECT_EQ(ranked({ "tall" }, { "any" }, { "any" }, std::nullopt, false), (Ranked { { "pine", 3 }, { "Oak", 0 }, { "cactus", 0 }, { "fox", 0 } }));
    // An id counts as a tag, whatever its case; with requireTag only matching assets remain.
    EXPECT_EQ(ranked({ "OAK" }, {}, {}, std::nullopt, true), (Ranked { { "Oak", 3 }, { "fox", 3 } }));
    EXPECT_EQ(ranked({ "oak" }, {}, {}, "tree", true), (Ranked { { "Oak", 3 } }));
    // Biomes: 2 for a shared biome, 0.5 for "any", others left out; times add 1 or 0.25.
    EXPECT_EQ(ranked({}, { "Forest" }, {}, "tree", false), (Ranked { { "Oak", 2 }, { "pine", 0.5 } }));
    // Oak shares both, 2 + 1 = 3. pine has "any" for both, 0.5 + 0.25 = 0.75. cactus names only
    // desert and is left out.
    EXPECT_EQ(ranked({}, { "forest" }, { "night" }, "tree", false), (Ranked { { "Oak", 3 }, { "pine", 0.75 } }));
    // No biome is asked for, so cactus is back and biomes add nothing. Oak names only night and is
    // left out.
    EXPECT_EQ(ranked({}, {}, { "noon" }, "tree", false), (Ranked { { "cactus", 0.25 }, { "pine", 0.25 } }));
    // Each distinct tag counts once.
    EXPECT_EQ(ranked({ "tall", "green" }, {}, {}, "tree", true), (Ranked { { "pine", 6 } }));
}

TEST(AssetLibrary, FramesAreCutFromTheStripClampedAndCached)
{
    TestLibrary lib;
    json manifest = { { "id", "bird" }, { "category", "creature" }, { "size", { 4, 3 } }, { "frames", 4 } };
    Canvas narrow = TestLibrary::strip(4, 3, 3); // a sheet one frame short
    lib.asset("creature/bird", manifest, &narrow);
    auto library = lib.load();
    const LibraryAsset& bird = library->all().at(0);

    TexturePtr first = library->texture(bird, -3);
    ASSERT_TRUE(first);
    // The index -3 was clamped to 0, and the equal pointers show that the texture is reused rather
    // than cut again.
    EXPECT_EQ(first, library->texture(bird, 0));
    EXPECT_EQ(first->width(), 4);
    EXPECT_EQ(first->height(), 3);
    EXPECT_EQ(first->filtering(), Filtering::nearest);
    EXPECT_FALSE(library->texture(bird, 99)); // the last frame lies beyond the sheet
    // Index 99 is clamped to 3, whose left edge, 3 x 4 = 12, is already the sheet's width.
    // frames() leaves that one out and returns the three that exist.
    EXPECT_EQ(library->frames(bird).size(), 3u);

    std::optional<Canvas> third = library->frameCanvas(bird, 2);
    ASSERT_TRUE(third);
    // Frame 2 covers columns 8 to 11. Opposite corners are checked, so a cut shifted sideways into
    // another frame would show.
    EXPECT_EQ(third->get(0, 0), TestLibrary::frameColour(2));
    EXPECT_EQ(third->get(3, 2), TestLibrary::frameColour(2));
}

TEST(AssetLibrary, AFrameWithoutWidthYieldsNothing)
{
    TestLibrary lib;
    Canvas sheet = TestLibrary::strip(4, 16, 2);
    // A width of 0.5 is above zero, so the manifest is accepted, but it truncates to 0 and leaves
    // nothing to cut. The sheet itself is there, so the width alone is the cause.
    lib.asset("creature/thin", json { { "id", "thin" }, { "category", "creature" }, { "size", { 0.5, 16 } }, { "frames", 2 } }, &sheet);
    auto library = lib.load();
    const LibraryAsset& thin = library->all().at(0);
    EXPECT_TRUE(library->frames(thin).empty());
    EXPECT_FALSE(libraryPropArt(thin, 0, *library));
}

TEST(AssetLibrary, AMissingOrCorruptSheetSaysSoOnEveryTry)
{
    TestLibrary lib;
    lib.asset("rock/gone", json { { "id", "gone" }, { "category", "rock" }, { "size", { 4, 4 } } });
    lib.asset("rock/junk", json { { "id", "junk" }, { "category", "rock" }, { "size", { 4, 4 } } });
    // Begins as a PNG does but holds no image, so decoding has to fail. It gives the same message
    // as a missing sheet.
    lib.write("rock/junk/sheet.png", "\x89PNG\r\n\x1a\n not really");
    auto library = lib.load();
    test::CapturedLog log;
    for (const LibraryAsset& asset : library->all()) {
        EXPECT_FALSE(library->texture(asset, 0));
        EXPECT_FALSE(library->texture(asset, 0));
    }
    // Two assets asked twice each make four lines, the first two for gone and the last two for
    // junk: an earlier failure does not silence the next.
    ASSERT_EQ(log.lines.size(), 4u);
    EXPECT_EQ(log.lines[0], "AssetLibrary: no readable sheet.png for gone at " + (lib.root() / "rock" / "gone").string());
    EXPECT_EQ(log.lines[2], "AssetLibrary: no readable sheet.png for junk at " + (lib.root() / "rock" / "junk").string());
}

TEST(AssetLibrary, PropArtOfAFrame)
{
    // category and layer go into the manifest; shadow and natural are the results expected. The
    // two are independent: the creature has only a shadow, and the water is only natural.
    struct Case {
        const char* category;
        const char* layer;
        bool shadow;
        bool natural;
    };
    const std::vector<Case> cases {
        { "tree", "ground", true, true },
        { "creature", "front", true, false },
        { "water", "ground", false, true },
        { "effect", "ground", false, false },
        { "structure", "sky", false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.category);
        TestLibrary lib;
        lib.still(c.category, "a", 20, 10, json { { "layer", c.layer }, { "footprint", { 2, 1 } }, { "scale", 2 }, { "sway", 0.5 }, { "anchor", { 9.7, 8.2 } } });
        auto library = lib.load();
        std::optional<PropArt> art = libraryPropArt(library->all().at(0), 0, *library);
        ASSERT_TRUE(art);
        // The canvas keeps the frame's width of 20 although scale is 2. The anchor is cut to whole
        // pixels, 9.7 to 9 and 8.2 to 8.
        EXPECT_EQ(art->canvas->width(), 20);
        EXPECT_EQ(art->footX, 9);
        EXPECT_EQ(art->footY, 8);
        EXPECT_EQ(art->blocker.w, 64);
        EXPECT_EQ(art->blocker.h, 32);
        EXPECT_EQ(art->sway, 0.5);
        EXPECT_EQ(art->natural, c.natural);
        if (c.shadow) {
            EXPECT_DOUBLE_EQ(art->shadow.dx, 3.6);
            EXPECT_DOUBLE_EQ(art->shadow.rx, 8.4);
            EXPECT_DOUBLE_EQ(art->shadow.ry, 3.2);
        } else {
            EXPECT_EQ(art->shadow.rx, 0);
        }
        // A single still frame gives nothing to animate.
        EXPECT_FALSE(art->anim);
    }
}

TEST(AssetLibrary, AHugeIndexLoadsOnlyItsBoundAndSaysSo)
{
    TestLibrary lib;
    json entries = json::array();
    // Each entry carries its size, so no folder or manifest is needed for so many assets. The five
    // beyond the bound show that the surplus is cut off and the rest kept.
    for (std::size_t i = 0; i < AssetLibrary::maxAssets + 5; ++i)
        entries.push_back({ { "path", "a" + std::to_string(i) }, { "id", "a" + std::to_string(i) }, { "category", "rock" }, { "size", { 4, 4 } } });
    lib.index({ { "assets", entries } });
    test::CapturedLog log;
    EXPECT_EQ(lib.load()->all().size(), AssetLibrary::maxAssets);
    ASSERT_EQ(log.lines.size(), 1u);
    // The text has the numbers written out, 20000 for maxAssets and 20005 for the entries made
    // above, so a change to maxAssets must be followed here.
    EXPECT_NE(log.lines[0].find("lists 20005 assets; only the first 20000 are read"), std::string::npos);
}

}
}
