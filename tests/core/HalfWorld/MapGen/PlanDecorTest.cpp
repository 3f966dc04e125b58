/*
 * Checks the list of decor items chosen from a prompt, a biome word and the snow flag. Items from
 * the prompt's theme and from the biome's row are merged into one list, and snow may add a snowman
 * at the end. The comparison covers role, name, count and order, so reordering a table row or
 * changing which source wins for a shared name makes a case fail.
 */
#include "core/HalfWorld/MapGen/PlanDecor.h"

#include <gtest/gtest.h>

using namespace dioravel;
using PlanDecor::Item;
using PlanDecor::Role;

namespace {

constexpr Role water = Role::water, shore = Role::shore, path = Role::path, open = Role::open;

struct Case {
    const char* name;
    const char* prompt;
    const char* biome;
    bool snow;
    std::vector<Item> items;
};

TEST(PlanDecor, Items)
{
    const std::vector<Item> meadow { { open, "haystack", 1 }, { open, "sheep", 2 }, { open, "stump", 1 }, { water, "lily pads", 2 }, { shore, "reeds", 3 } };
    std::vector<Item> snowyMeadow = meadow;
    snowyMeadow.push_back({ open, "snowman", 1 });
    // The lagoon's own items come first and the meadow's follow. Lily pads and reeds are in both,
    // and the lagoon's counts of 4 and 4 win over the meadow's 2 and 3, so only haystack, sheep
    // and stump are added.
    const std::vector<Item> lagoon { { water, "lily pads", 4 }, { water, "lotus", 2 }, { shore, "reeds", 4 }, { open, "bench", 1 },
        { open, "lantern", 1 }, { shore, "dock", 1 }, { water, "rowboat", 1 }, { open, "haystack", 1 }, { open, "sheep", 2 }, { open, "stump", 1 } };
    std::vector<Item> flamingoLagoon = lagoon;
    // Index 3 is the place right after the lagoon's reeds: a named animal keeps its position in
    // the template instead of moving to the end.
    flamingoLagoon.insert(flamingoLagoon.begin() + 3, { shore, "flamingo", 3 });

    // The desert battle shows the same merging the other way round in the list: the desert's tent,
    // camel and sacks open it, and its boulders stand between the battle's pieces. The snow world
    // keeps its two snowmen even with the flag set, while the meadow, which has none, gains one.
    const Case cases[] = {
        { "the default row", "a quiet place", "meadow", false, meadow },
        { "a biome word not in the table, or the wrong case, is the default row", "", "Beach", false, meadow },
        { "a witch's swamp", "the witch's hut", "swamp", false,
            { { open, "dead tree", 3 }, { shore, "reeds", 5 }, { water, "lily pads", 4 }, { open, "gravestone", 2 }, { shore, "frog", 1 },
                { open, "cauldron", 1 }, { open, "skull pile", 1 } } },
        { "a desert battle keeps the desert's own tent and boulders", "a battle at dawn", "desert", false,
            { { open, "tent", 1 }, { open, "camel", 1 }, { path, "sacks", 2 }, { open, "skull pile", 1 }, { open, "boulders", 2 },
                { open, "campfire", 3 }, { path, "banners", 2 }, { path, "torch", 3 } } },
        { "autumn is forest and more", "", "autumn", false,
            { { open, "stump", 2 }, { open, "log", 2 }, { open, "mushroom ring", 1 }, { open, "pumpkins", 3 }, { open, "haystack", 1 },
                { path, "scarecrow", 1 } } },
        { "forest", "", "forest", false, { { open, "stump", 2 }, { open, "log", 2 }, { open, "mushroom ring", 1 } } },
        { "a snowy snow world has no extra snowman", "", "snow", true, { { open, "snowman", 2 }, { open, "log", 2 }, { path, "sled", 1 } } },
        { "a snowy meadow gets one", "", "meadow", true, snowyMeadow },
        { "a template's animal is dropped unless named", "a quiet lagoon", "meadow", false, lagoon },
        { "a named animal, in the plural, is kept", "a quiet lagoon with flamingos", "meadow", false, flamingoLagoon },
        { "a pirate lagoon beach", "pirate treasure", "beach", false,
            { { shore, "shell", 3 }, { shore, "rowboat", 1 }, { open, "log", 2 }, { open, "chest", 1 }, { path, "barrels", 2 },
                { open, "skull pile", 1 } } },
    };
    for (const Case& each : cases)
        EXPECT_EQ(PlanDecor::items(each.prompt, each.biome, each.snow), each.items) << each.name;
}

TEST(PlanDecor, TemplateBuildingsAreNotDecor)
{
    // Looks for two names instead of comparing the whole list, so the town's other items and their
    // counts can change without touching this test.
    for (const Item& item : PlanDecor::items("a harbour town with a fountain", "town", false)) {
        EXPECT_NE(item.name, "townhouse");
        EXPECT_NE(item.name, "cottage");
    }
}

}
