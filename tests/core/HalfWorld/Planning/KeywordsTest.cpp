/*
 * Checks how a prompt picks a ready-made world idea and how further words in it then edit that
 * idea. Matching and lookup are tested first, then the word test they rest on, and last the
 * modifiers, applied to a copy of a biome. Random choices come from a scripted source, so each
 * case states the coin results it expects to be used.
 */
#include "core/HalfWorld/Planning/Keywords.h"
#include "tests/support/ScriptedRandom.h"

#include "core/HalfWorld/Planning/OpaqueColour.h"
#include "tests/support/SeededRandom.h"

#include <gtest/gtest.h>

#include <functional>

using namespace dioravel;
using Kind = WorldSpec::Feature::Kind;

namespace {

// Gives -1 for a kind that is absent, so a test can tell it from one stored with a count of 0.
std::int64_t feature(const WorldIdea& idea, Kind kind)
{
    auto found = idea.features.find(kind);
    return found == idea.features.end() ? -1 : found->second;
}

}

TEST(Keywords, MatchedPicksTheMostTriggerWordsEarlierFirst)
{
    struct Case {
        const char* prompt;
        const char* name; // nullptr: nothing matches
    };
    // Case, a plural s and digits stuck to a word do not matter: "castles on a hill" and "3forest"
    // both match. A prompt without trigger words gives no idea at all, not a default one.
    const Case cases[] = {
        { "", nullptr },
        { "a quiet place", nullptr },
        { "canyon", "Sunbaked Ruins" },
        { "city", "Neon Ward" },
        { "temple ruins", "Forgotten Keep" },
        { "woods", "Deep Wood" },
        { "castles on a hill", "Forgotten Keep" },
        { "3forest", "Deep Wood" },
        { "Snowy Tundra", "Frostfell" },
        { "market town", "Market Town" },
        { "pagoda shrine", "Temple Hill" },
        { "london streets", "Neon Ward" },
        { "wood", "Deep Wood" },
    };
    for (const Case& c : cases) {
        std::optional<WorldIdea> idea = Keywords::matched(c.prompt);
        if (!c.name) {
            EXPECT_FALSE(idea) << c.prompt;
            // Skips the checks below, which read the name from the idea and compare it with a null
            // pointer in this case.
            continue;
        }
        ASSERT_TRUE(idea) << c.prompt;
        EXPECT_EQ(idea->name, c.name) << c.prompt;
    }
}

TEST(Keywords, BiomeLooksUpTheExactKey)
{
    EXPECT_EQ(Keywords::biome("eastTemple").name, "Temple Hill");
    EXPECT_EQ(Keywords::biome("forest").name, "Deep Wood");
    // A key must match in case and spacing; anything else falls back to the meadow instead of
    // failing.
    for (const char* key : { "meadow", "Forest", " forest", "" })
        EXPECT_EQ(Keywords::biome(key), Keywords::meadow()) << key;
    // Editing the copy must leave the table alone, or one world's changes would leak into the
    // next: the forest still has its 13 trees afterwards.
    WorldIdea copy = Keywords::biome("forest");
    copy.treeCount = 0;
    EXPECT_EQ(Keywords::biome("forest").treeCount, 13);
    EXPECT_EQ(Keywords::biomes().size(), 14u);
}

TEST(Keywords, SaysToleratesAPluralS)
{
    // The text is lowered and split at anything that is not a letter, so "3towers" yields
    // "towers", which then answers to "tower".
    Keywords::WordSet set = Keywords::wordSet("Woods, castles & 3towers");
    EXPECT_TRUE(Keywords::says(set, { "wood" }));
    EXPECT_TRUE(Keywords::says(set, { "tower" }));
    EXPECT_TRUE(Keywords::says(set, { "x", "castle" }));
    // The tolerance runs one way and covers a single s: a plural in the text meets a singular
    // trigger, but "wood" in the text does not meet the trigger "woods".
    EXPECT_FALSE(Keywords::says(set, { "woodss" }));
    EXPECT_FALSE(Keywords::says(Keywords::wordSet("wood"), { "woods" }));
    EXPECT_FALSE(Keywords::says(set, std::initializer_list<std::string_view> {}));
}

TEST(Keywords, ModifiersEditTheIdea)
{
    struct Case {
        const char* what;
        const char* base; // biome key
        const char* prompt;
        std::vector<bool> coins; // the shore's draws
        // Looks at the edited idea only where the case cares about it, since one prompt may change
        // many fields.
        std::function<bool(const WorldIdea&)> holds;
    };
    // Each case starts from its own biome, because many modifiers depend on what is already there.
    // Snow turns the forest's trees to pines but adds none to the desert, and a snow biome keeps
    // its colours and 3 ice sheets. A coin that gives true puts a new shore in the west and false
    // in the east, while the beach keeps the side it has and draws no coin. "mountain" also
    // outweighs "flat", leaving 3 terraces.
    const Case cases[] = {
        { "london keeps no towers", "city", "london streets", {},
            [](const WorldIdea& i) { return feature(i, Kind::tower) == -1 && feature(i, Kind::streetlamp) == 2 && feature(i, Kind::townhouse) == 6; } },
        { "tokyo keeps them", "city", "tokyo streets", {},
            [](const WorldIdea& i) { return feature(i, Kind::tower) == 6 && feature(i, Kind::streetlamp) == 6 && feature(i, Kind::torii) == 2; } },
        { "a lamp count of 0 is written", "meadow", "a meadow", {}, [](const WorldIdea& i) { return feature(i, Kind::streetlamp) == 0; } },
        { "cliffs", "meadow", "cliffs", { true },
            [](const WorldIdea& i) {
                return i.sea == WorldSpec::SeaSide::west && i.walls == WorldSpec::Walls::cliff && i.wallHeight == 4 && i.terraces == 3
                    && feature(i, Kind::crag) == 5;
            } },
        { "lake takes the other side", "meadow", "lake", { false }, [](const WorldIdea& i) { return i.sea == WorldSpec::SeaSide::east; } },
        { "lakes is no shore", "meadow", "lakes", {}, [](const WorldIdea& i) { return i.sea == WorldSpec::SeaSide::none; } },
        { "a shore is kept", "beach", "by the sea", {}, [](const WorldIdea& i) { return i.sea == WorldSpec::SeaSide::west; } },
        { "flat mountain", "meadow", "flat mountain", {}, [](const WorldIdea& i) { return i.terraces == 3; } },
        { "flat field", "forest", "a flat field", {}, [](const WorldIdea& i) { return i.terraces == 1; } },
        { "snow", "forest", "winter", {},
            [](const WorldIdea& i) {
                return i.snow && i.colors.ground == opaque(0xDCE3EE) && i.colors.shadow == opaque(0x34406A) && i.trees == WorldSpec::Trees::pine
                    && i.iceSheets == 2;
            } },
        { "snow on snow changes nothing", "snow", "frozen", {},
            [](const WorldIdea& i) { return i.iceSheets == 3 && i.colors == Keywords::biome("snow").colors; } },
        { "snow keeps no trees", "desert", "icy", {}, [](const WorldIdea& i) { return i.snow && i.trees == WorldSpec::Trees::none; } },
        { "ruins", "meadow", "abandoned", {},
            [](const WorldIdea& i) { return i.ruins == 5 && i.plaza && i.windows == WorldSpec::Windows::arched; } },
        { "bare", "forest", "barren", {}, [](const WorldIdea& i) { return i.treeCount == 2 && i.flowers == 0; } },
        { "pines", "forest", "spruces", {}, [](const WorldIdea& i) { return i.trees == WorldSpec::Trees::pine; } },
        { "no pines without trees", "desert", "pine", {}, [](const WorldIdea& i) { return i.trees == WorldSpec::Trees::none; } },
        { "cactus wants at least 9", "desert", "saguaros", {}, [](const WorldIdea& i) { return feature(i, Kind::cactus) == 9; } },
        { "palms keep more", "beach", "tropical island", {}, [](const WorldIdea& i) { return feature(i, Kind::palm) == 7; } },
        { "temple red", "meadow", "temples", {},
            [](const WorldIdea& i) {
                return i.colors.accent == opaque(0xB0302A) && feature(i, Kind::pagoda) == 2 && feature(i, Kind::hall) == 1
                    && feature(i, Kind::lantern) == 6;
            } },
        { "temple keeps another accent", "forest", "temple", {}, [](const WorldIdea& i) { return i.colors.accent == opaque(0x8E5A30); } },
        { "chinese is red anyway", "forest", "chinese", {}, [](const WorldIdea& i) { return i.colors.accent == opaque(0xB0302A); } },
        { "market", "meadow", "markets", {},
            [](const WorldIdea& i) { return feature(i, Kind::stall) == 3 && feature(i, Kind::townhouse) == 3; } },
        { "desert cliffs", "meadow", "dunes", {}, [](const WorldIdea& i) { return i.walls == WorldSpec::Walls::cliff && i.wallHeight == 2; } },
        { "named after the prompt", "meadow", "a cozy harbour town at dusk", {}, [](const WorldIdea& i) { return i.name == "Cozy Harbour Town"; } },
        { "an empty title keeps the name", "forest", "the a an", {}, [](const WorldIdea& i) { return i.name == "Deep Wood"; } },
    };
    for (const Case& c : cases) {
        ScriptedRandom random;
        // Coins are queued before the call and used in order.
        for (bool coin : c.coins)
            random.coinGives(coin);
        WorldIdea idea = Keywords::biome(c.base);
        Keywords::applyModifiers(idea, c.prompt, false, random);
        EXPECT_TRUE(c.holds(idea)) << c.what;
        // A coin left over means that the modifier skipped a draw it was expected to make.
        EXPECT_EQ(random.remaining(), 0u) << c.what;
    }
}

TEST(Keywords, KeepNameKeepsTheName)
{
    WorldIdea idea = Keywords::biome("forest");
    test::SeededRandom random(93);
    // With the third argument true the title made from the prompt is not used, so the forest idea
    // keeps its own name.
    Keywords::applyModifiers(idea, "Elm Grove", true, random);
    EXPECT_EQ(idea.name, "Deep Wood");
}
