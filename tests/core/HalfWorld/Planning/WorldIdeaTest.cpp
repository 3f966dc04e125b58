/*
 * Checks how a loosely filled world idea becomes a bounded spec, and how its id, seed and title
 * are derived from text. Random draws go only into telling ids apart, while the seed depends on
 * the prompt alone. Scripted draws fix the exact id, and a seeded generator serves where only its
 * prefix, its characters or its difference from another id matters.
 */
#include "core/HalfWorld/Planning/WorldIdea.h"
#include "core/HalfWorld/Planning/Keywords.h"
#include "core/HalfWorld/Planning/WorldBuildWords.h"
#include "tests/support/ScriptedRandom.h"
#include "tests/support/SeededRandom.h"

#include <gtest/gtest.h>

#include <functional>

using namespace dioravel;
using Kind = WorldSpec::Feature::Kind;

TEST(WorldIdea, MakeIDTakesFourWordsAndFourDrawnCharacters)
{
    struct Case {
        const char* name;
        const char* expected;
    };
    // Spaces, apostrophes and hyphens all split words, so "Rock'n'Roll-Town" gives four, and words
    // after the fourth are dropped. The accented letters stay, and a name without any word falls
    // back to "world".
    const Case cases[] = {
        { "Deep Wood", "deep-wood-a9hp" },
        { "Zone 51", "zone-51-a9hp" },
        { "Café Olé", "café-olé-a9hp" },
        { "one two three four five six", "one-two-three-four-a9hp" },
        { "!!! ...", "world-a9hp" },
        { "", "world-a9hp" },
        { "Rock'n'Roll-Town", "rock-n-roll-town-a9hp" },
    };
    for (const Case& c : cases) {
        ScriptedRandom random;
        // One value is scripted for each of the four closing characters, in order: 0 gives 'a', 30
        // gives '9', 7 gives 'h' and 12 gives 'p'. Nothing may remain afterwards, which shows that
        // all four were drawn.
        random.uniformIntGives(0).uniformIntGives(30).uniformIntGives(7).uniformIntGives(12);
        EXPECT_EQ(WorldIdea::makeID(c.name, random), c.expected) << c.name;
        EXPECT_EQ(random.remaining(), 0u);
    }
}

TEST(WorldIdea, MakeIDDrawsFromTheWholeAlphabet)
{
    std::string seen;
    test::SeededRandom random(93);
    for (int i = 0; i < 400; ++i) {
        std::string id = WorldIdea::makeID("x", random);
        // "x", a hyphen and four drawn characters make six, and substr(2) below leaves just the
        // drawn ones.
        ASSERT_EQ(id.size(), 6u);
        for (char c : id.substr(2)) {
            ASSERT_NE(WorldIdea::idAlphabet.find(c), std::string_view::npos) << id;
            if (seen.find(c) == std::string::npos)
                seen += c;
        }
    }
    // seen holds no character twice and each one came from the alphabet, so equal sizes mean that
    // none was left out. The 400 ids supply 1600 draws for this.
    EXPECT_EQ(seen.size(), WorldIdea::idAlphabet.size());
}

TEST(WorldIdea, SpecClampsEveryField)
{
    struct Case {
        const char* what;
        std::function<void(WorldIdea&)> change;
        std::function<bool(const WorldSpec&)> holds;
    };
    // Each case changes one part of a valid idea and tests only what should follow. Paving is
    // given in tenths, so 7 becomes 0.7 and 12 stops at 1.0. The long name is trimmed first and
    // then cut to 24 characters, which is why a space remains at its end. Limits can depend on
    // other fields: ice sheets need snow, and a sea in a snowy world freezes without being asked
    // to.
    const Case cases[] = {
        { "blank name", [](WorldIdea& i) { i.name = " \n\t "; }, [](const WorldSpec& s) { return s.name == "New World" && s.id.starts_with("new-world-"); } },
        { "punctuation name", [](WorldIdea& i) { i.name = "?!"; }, [](const WorldSpec& s) { return s.name == "?!" && s.id.starts_with("world-"); } },
        { "long name", [](WorldIdea& i) { i.name = "  The Very Long Name Of A Place  "; },
            [](const WorldSpec& s) { return s.name == "The Very Long Name Of A " && s.id.starts_with("the-very-long-name-"); } },
        { "paving -3", [](WorldIdea& i) { i.paving = -3; }, [](const WorldSpec& s) { return s.paving == 0; } },
        { "paving 12", [](WorldIdea& i) { i.paving = 12; }, [](const WorldSpec& s) { return s.paving == 1.0; } },
        { "paving 7", [](WorldIdea& i) { i.paving = 7; }, [](const WorldSpec& s) { return s.paving == 0.7; } },
        { "flowers 15", [](WorldIdea& i) { i.flowers = 15; }, [](const WorldSpec& s) { return s.flowers == 1.0; } },
        { "trees none", [](WorldIdea& i) { i.trees = WorldSpec::Trees::none; i.treeCount = 9; }, [](const WorldSpec& s) { return s.treeCount == 0; } },
        { "tree count 40", [](WorldIdea& i) { i.treeCount = 40; }, [](const WorldSpec& s) { return s.treeCount == 14; } },
        { "bushes none", [](WorldIdea& i) { i.bushes = WorldSpec::Bushes::none; i.bushCount = 9; }, [](const WorldSpec& s) { return s.bushCount == 0; } },
        { "ice without snow", [](WorldIdea& i) { i.iceSheets = 4; }, [](const WorldSpec& s) { return s.iceSheets == 0; } },
        { "ice with snow", [](WorldIdea& i) { i.snow = true; i.iceSheets = 9; }, [](const WorldSpec& s) { return s.iceSheets == 5; } },
        { "frozen sea inland", [](WorldIdea& i) { i.frozenSea = true; }, [](const WorldSpec& s) { return !s.frozenSea; } },
        { "snowy west sea", [](WorldIdea& i) { i.snow = true; i.sea = WorldSpec::SeaSide::west; }, [](const WorldSpec& s) { return s.frozenSea; } },
        { "terraces 0", [](WorldIdea& i) { i.terraces = 0; }, [](const WorldSpec& s) { return s.terraces == 1; } },
        { "wall height 7", [](WorldIdea& i) { i.wallHeight = 7; }, [](const WorldSpec& s) { return s.wallHeight == 4; } },
        { "wall height 0", [](WorldIdea& i) { i.wallHeight = 0; }, [](const WorldSpec& s) { return s.wallHeight == 2; } },
        { "counts", [](WorldIdea& i) { i.clutter = 11; i.ruins = -1; i.rocks = 80; },
            [](const WorldSpec& s) { return s.clutter == 10 && s.ruins == 0 && s.rocks == 8; } },
        { "features", [](WorldIdea& i) { i.features = { { Kind::crag, 20 }, { Kind::palm, 0 }, { Kind::cactus, -2 }, { Kind::cottage, 3 } }; },
            [](const WorldSpec& s) {
                // Counts of zero or less drop the feature and 20 is cut to 14. Cottage comes
                // before crag although the idea lists crag first, so the order of the input is not
                // kept.
                return s.features == std::vector<WorldSpec::Feature> { { Kind::cottage, 3 }, { Kind::crag, 14 } };
            } },
        { "no features", [](WorldIdea& i) { i.features.clear(); }, [](const WorldSpec& s) { return s.features && s.features->empty(); } },
        { "walls absent", [](WorldIdea& i) { i.walls.reset(); }, [](const WorldSpec& s) { return !s.walls && s.streets == false; } },
    };
    test::SeededRandom random(93);
    for (const Case& c : cases) {
        // A fresh meadow for each case keeps one change from leaking into the next. The generator
        // is shared, which does no harm because the checks look only at the start of an id.
        WorldIdea idea = Keywords::meadow();
        c.change(idea);
        WorldSpec spec = idea.spec("a green meadow", random);
        EXPECT_TRUE(c.holds(spec)) << c.what;
    }
}

TEST(WorldIdea, SpecTakesSeedAndPromptAndLeavesTheRestAbsent)
{
    test::SeededRandom random(93);
    WorldSpec a = Keywords::meadow().spec("A Green meadow!", random);
    WorldSpec b = Keywords::meadow().spec("A Green meadow!", random);
    EXPECT_EQ(a.seed, WorldBuild::stableSeed("a green meadow"));
    // The low two bits of the seed choose a depth from 8 to 11: a seed ending in binary 10 gives 2
    // | 8, which is 10.
    EXPECT_EQ(a.terraceDepth, int((a.seed & 3) | 8));
    EXPECT_EQ(a.prompt, "A Green meadow!");
    EXPECT_EQ(a.layout, WorldSpec::Layout::generated);
    EXPECT_FALSE(a.plan || a.style || a.skeleton || a.keyProps || a.liquid || a.time || a.fog || a.ambience);
    EXPECT_NE(a.id, b.id);
    // The ids differ because the second call draws further from the same generator. With the id
    // copied over, the comparison covers all the other fields it looks at.
    b.id = a.id;
    EXPECT_EQ(a, b);
}

TEST(WorldBuild, StableSeedHashesTheLowerCasedWords)
{
    // Fixed values pin the hash itself, so a change to it shows here even if the comparisons below
    // still agree. Such a change would give the same prompt a different seed.
    EXPECT_EQ(WorldBuild::stableSeed(""), 0x4bf29ce484222325ull);
    EXPECT_EQ(WorldBuild::stableSeed("abc"), 0x671fa2190541574bull);
    EXPECT_EQ(WorldBuild::stableSeed("  A cozy, HARBOUR town!"), WorldBuild::stableSeed("a cozy harbour town"));
    EXPECT_EQ(WorldBuild::stableSeed("meadow#2"), WorldBuild::stableSeed("MEADOW#2!"));
    // Digits count as part of the text, so adding a number to a prompt gives another seed.
    EXPECT_NE(WorldBuild::stableSeed("meadow 2"), WorldBuild::stableSeed("meadow"));
}

TEST(WorldBuild, TitleTakesUpToThreeWords)
{
    struct Case {
        const char* text;
        const char* title;
    };
    // Small words such as "the" or "with" are skipped at the start, but once the title has begun,
    // "with", "at", "by" or "of" ends it. An inner "a" does not, hence "Snow A Village". Text with
    // nothing but small words or punctuation gives an empty title.
    const Case cases[] = {
        { "a cozy harbour town at dusk", "Cozy Harbour Town" },
        { "the misty FOREST with a river", "Misty Forest" },
        { "with snow, a village", "Snow A Village" },
        { "\"Deep\" woods... of elves", "Deep Woods" },
        { "my our the", "" },
        { "?!", "" },
        { "an old mill by the river", "Old Mill" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(WorldBuild::title(c.text), c.title) << c.text;
}
