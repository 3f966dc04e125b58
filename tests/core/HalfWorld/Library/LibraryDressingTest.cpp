/*
 * Pins what LibraryPicker adds to a world: extra pieces with counts and spots, the number of
 * plants, the light read from a description, and the ambience kinds. Each test walks a table of
 * inputs and expected results and streams the row's name or text into a failure. Lists are
 * compared as whole vectors, so their order is fixed too. In the extras and flora rows the first
 * biome decides, and an empty biome list gives the forest's result.
 */
#include "core/HalfWorld/Library/LibraryPicker.h"

#include <gtest/gtest.h>

namespace dioravel {
namespace {

using LibraryPicker::Extra;
using LibraryPicker::Spot;
using Strings = std::vector<std::string>;

// The member left as empty braces is the list of times; ambience takes its time as a separate
// argument instead.
LibraryPicker::Context world(Strings biomes, std::set<std::string, std::less<>> words = {}, bool snow = false, std::string key = "")
{
    return { std::move(biomes), std::move(words), {}, snow, std::move(key) };
}

TEST(LibraryDressing, Extras)
{
    // Must stay in the order extras returns: the village rows compare it whole, and the river town
    // check cuts its first two entries by position.
    const std::vector<Extra> villageAll { { "well", 1, Spot::path }, { "signpost", 1, Spot::path }, { "mailbox", 2, Spot::path }, { "flowers", 4, Spot::open },
        { "scarecrow", 1, Spot::field }, { "fence", 3, Spot::field }, { "wheat", 4, Spot::field } };
    struct Case {
        const char* name;
        Strings biomes;
        bool wild;
        std::optional<std::string_view> skeleton;
        std::vector<Extra> extras;
    };
    // The tame arctic keeps the wild one's cairn and snowman and adds a signpost and two lanterns.
    // With lake ahead of forest the result is one lantern, without the forest's well or flowers.
    const std::vector<Case> cases {
        { "wild forest", { "forest" }, true, std::nullopt, {} },
        { "tame forest", { "forest" }, false, std::nullopt, { { "well", 1, Spot::path }, { "signpost", 1, Spot::path }, { "flowers", 3, Spot::open } } },
        { "no biome is forest", {}, false, std::nullopt, { { "well", 1, Spot::path }, { "signpost", 1, Spot::path }, { "flowers", 3, Spot::open } } },
        { "wild arctic", { "arctic" }, true, std::nullopt, { { "cairn", 1, Spot::open }, { "snowman", 1, Spot::open } } },
        { "tame arctic", { "arctic" }, false, std::nullopt,
            { { "cairn", 1, Spot::open }, { "snowman", 1, Spot::open }, { "signpost", 1, Spot::path }, { "lantern", 2, Spot::path } } },
        { "desert", { "desert" }, true, std::nullopt, { { "tent", 1, Spot::open }, { "campfire", 1, Spot::open } } },
        { "lake", { "lake", "forest" }, false, std::nullopt, { { "lantern", 1, Spot::open } } },
        { "village", { "village" }, false, std::nullopt, villageAll },
        { "an unknown skeleton drops nothing", { "village" }, false, "nowhere", villageAll },
    };
    for (const Case& c : cases)
        EXPECT_EQ(LibraryPicker::extras(world(c.biomes), c.wild, c.skeleton, std::nullopt), c.extras) << c.name;

    // A river town's decor already holds a well and a signpost.
    std::vector<Extra> riverTown = LibraryPicker::extras(world({ "village" }), false, "riverTown", "a river town");
    // Seven entries less the well and the signpost leave five, mailbox to wheat, with their counts
    // unchanged.
    std::vector<Extra> expected(villageAll.begin() + 2, villageAll.end());
    EXPECT_EQ(riverTown, expected);
}

TEST(LibraryDressing, FloraCount)
{
    // Village ahead of forest gives 6, not the forest's 12. The unlisted "moon" still gets 4,
    // while arctic and desert get none.
    const std::vector<std::pair<Strings, int>> cases { { { "forest" }, 12 }, { {}, 12 }, { { "village", "forest" }, 6 }, { { "lake" }, 5 }, { { "arctic" }, 0 },
        { { "desert" }, 0 }, { { "moon" }, 4 } };
    // An empty list has no biomes[0] to print, so the label tests for that first.
    for (const auto& [biomes, count] : cases)
        EXPECT_EQ(LibraryPicker::floraCount(world(biomes)), count) << (biomes.empty() ? "" : biomes[0]);
}

TEST(LibraryDressing, LightFromTheDescription)
{
    using Light = LibraryPicker::Light;
    // Matching ignores case and goes by words: "first light" is dawn but "firstlight" is nothing.
    // Dawn wins over night when both appear, and the two members are found independently, so
    // either can be empty.
    const std::vector<std::pair<const char*, Light>> cases {
        { "", { std::nullopt, std::nullopt } },
        { "a golden hour over the dunes", { "golden", std::nullopt } },
        { "dawn at night", { "dawn", std::nullopt } },
        { "misty sunset", { "dusk", 0.7 } },
        { "Foggy streets after dark", { "night", 0.85 } },
        { "the mists of the haunted bog", { std::nullopt, 0.7 } },
        { "a spooky swamp", { std::nullopt, 0.4 } },
        { "first light on the hills", { "dawn", std::nullopt } },
        { "firstlight", { std::nullopt, std::nullopt } },
    };
    for (const auto& [text, light] : cases)
        EXPECT_EQ(LibraryPicker::light(text), light) << text;
}

TEST(LibraryDressing, Ambience)
{
    struct Case {
        const char* name;
        LibraryPicker::Context context;
        std::optional<std::string_view> time;
        Strings kinds;
    };
    // Night or dusk swaps day animals for fireflies at the lake and in the village. A village has
    // smoke even without a campfire, and a campfire does not list it twice. The "mountain" key
    // puts a hawk ahead of the forest's own list.
    const std::vector<Case> cases {
        { "lake at night", world({ "lake" }), "night", { "ducks", "ripples", "fireflies" } },
        { "lake at noon", world({ "lake" }), "noon", { "ducks", "ripples", "dragonflies", "birds" } },
        { "arctic at night", world({ "arctic" }, {}, true), "night", { "hares", "snowGusts" } },
        { "arctic by day", world({ "arctic" }, {}, true), std::nullopt, { "hares", "snowGusts", "birds" } },
        { "desert", world({ "desert" }), "golden", { "dust", "heatShimmer", "tumbleweed", "hawk" } },
        { "village with a campfire", world({ "village" }, { "campfire" }), std::nullopt, { "smoke", "birds", "butterflies", "rabbits" } },
        { "village at dusk", world({ "village" }), "dusk", { "smoke", "fireflies" } },
        { "forest by a lake", world({ "forest", "lake" }), std::nullopt, { "deer", "rabbits", "birds", "butterflies", "ducks", "ripples" } },
        { "mountain", world({ "forest" }, {}, false, "mountain"), std::nullopt, { "hawk", "deer", "rabbits", "birds", "butterflies" } },
        { "a camp in the hills", world({ "meadow" }, { "camp" }), "night", { "deer", "rabbits", "smoke" } },
    };
    // The last argument is 0.5 in each row, so the table does not show how the kinds depend on it.
    for (const Case& c : cases)
        EXPECT_EQ(LibraryPicker::ambience(c.context, c.time, 0.5), c.kinds) << c.name;
}

}
}
