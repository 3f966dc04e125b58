/*
 * Checks how a free-text prompt chooses a map kind and adjusts that kind's decor list. pick
 * returns the best scoring kind or nullopt when no keyword counts, and decor starts from the
 * kind's default list and swaps or removes entries according to the prompt.
 */
#include "core/HalfWorld/MapGen/Skeletons.h"

#include <gtest/gtest.h>

using namespace dioravel;
using Skeletons::Kind;

namespace {

TEST(SkeletonChoice, PickScoresKeywords)
{
    struct Case {
        const char* prompt;
        std::optional<Kind> kind;
    };
    // Case is ignored, but word order matters: "wild west" beats the lagoon only as a phrase,
    // since reversing the two words lets the lagoon win.
    const Case cases[] = {
        { "", std::nullopt },
        { "the a of with", std::nullopt },
        { "a quiet lagoon with flamingos", Kind::lagoon },
        { "mountains", Kind::mountainPass },
        { "a town", std::nullopt },
        { "tropical beach", Kind::lagoon },
        { "island lagoon", Kind::lagoon },
        { "wild west canyon", Kind::canyon },
        { "wild west mesa by a lagoon", Kind::canyon },
        { "west wild mesa by a lagoon", Kind::lagoon },
        { "Stairs and STEPS to a zen garden", Kind::templeStairs },
        { "busy streets of a city", Kind::plazaGrid },
        { "a haunted bayou", Kind::swampIslands },
    };
    for (const Case& each : cases)
        EXPECT_EQ(Skeletons::pick(each.prompt), each.kind) << each.prompt;
}

TEST(SkeletonChoice, DecorFitsThePrompt)
{
    using Skeletons::DecorEntry;
    using Role = PropSlot::Role;
    const std::vector<DecorEntry>& lagoon = Skeletons::decor(Kind::lagoon);
    ASSERT_EQ(lagoon.size(), 9u);
    EXPECT_EQ(lagoon[3], (DecorEntry { Role::shore, "flamingo", 3 }));

    std::vector<DecorEntry> pond = Skeletons::decor(Kind::lagoon, "a quiet pond");
    // Swaps happen in place, so the other seven entries must keep their positions and values.
    std::vector<DecorEntry> expected = lagoon;
    expected[3] = { Role::shore, "duck", 2 };
    expected[4] = { Role::terrace, "log", 1 };
    EXPECT_EQ(pond, expected);
    EXPECT_EQ(Skeletons::decor(Kind::lagoon, "a tropical village lagoon"), lagoon);

    std::vector<DecorEntry> grid = Skeletons::decor(Kind::plazaGrid);
    // The skyline prompt removes the entry at index 1; the streets prompt keeps it.
    grid.erase(grid.begin() + 1);
    EXPECT_EQ(Skeletons::decor(Kind::plazaGrid, "neon skyline"), grid);
    EXPECT_EQ(Skeletons::decor(Kind::plazaGrid, "busy streets"), Skeletons::decor(Kind::plazaGrid));

    // A missing prompt and an empty one both mean the default list.
    for (Kind kind : allCases<Kind>()) {
        EXPECT_EQ(Skeletons::decor(kind, std::nullopt), Skeletons::decor(kind));
        EXPECT_EQ(Skeletons::decor(kind, ""), Skeletons::decor(kind));
    }
}

}
