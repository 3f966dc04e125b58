/*
 * Builds the list of small props to scatter over a plan-built world. items gathers candidates from
 * four sources in turn: the template that Skeletons picks for the prompt, the biome's fixed list,
 * a snowman and a war camp. It then keeps the first item of each name, so the order in which the
 * sources are appended decides which role and count win. The prompt's words, held in a set, are
 * matched whole and steer both the animal filter and the extra items.
 */
#include "core/HalfWorld/MapGen/PlanDecor.h"

#include "core/HalfWorld/MapGen/Skeletons.h"
#include "core/HalfWorld/Props/PropResolve.h"
#include "core/HalfWorld/Props/PropWords.h"
#include "platform/text/Text.h"

#include <algorithm>
#include <initializer_list>
#include <set>

namespace dioravel::PlanDecor {

namespace {

using Items = std::vector<Item>;
using WordSet = std::set<std::string, std::less<>>;

// The set's std::less<> comparator lets contains take a string_view without building a string.
bool hasAny(const WordSet& words, std::initializer_list<std::string_view> list)
{
    return std::any_of(list.begin(), list.end(), [&](std::string_view word) { return words.contains(word); });
}

// Folds the template's slot roles into the four used here; a building slot yields nullopt, which
// makes items skip that entry.
std::optional<Role> roleOf(PropSlot::Role slot)
{
    switch (slot) {
    case PropSlot::Role::shore:
    case PropSlot::Role::dock:
        return Role::shore;
    case PropSlot::Role::water:
        return Role::water;
    case PropSlot::Role::path:
    case PropSlot::Role::gate:
    case PropSlot::Role::bridgeEnd:
        return Role::path;
    case PropSlot::Role::building:
        return std::nullopt;
    case PropSlot::Role::centerpiece:
    case PropSlot::Role::plaza:
    case PropSlot::Role::grove:
    case PropSlot::Role::terrace:
        return Role::open;
    }
    return std::nullopt;
}

// An animal is only brought along when the description names it.
bool wanted(const Skeletons::DecorEntry& entry, const WordSet& prompt)
{
    // A name that resolves to no kind counts as no animal and stays.
    std::optional<PropLibrary::Kind> kind = PropLibrary::resolve(entry.name).kind;
    if (!kind || !PropLibrary::isAnimal(*kind))
        return true;
    // One matching word is enough. Where words yields frog, the prompt may say frog or frogs;
    // irregular plurals do not match.
    for (const std::string& word : PropLibrary::words(entry.name)) {
        if (prompt.contains(word) || prompt.contains(word + "s"))
            return true;
    }
    return false;
}

// Names match exactly, and an unknown or empty biome falls through to the last list. Animals
// listed here, such as the frog, camel and sheep, do not go through wanted, so they appear
// unasked.
Items biomeItems(std::string_view biome, const WordSet& prompt)
{
    constexpr Role water = Role::water, shore = Role::shore, path = Role::path, open = Role::open;
    if (biome == "swamp") {
        Items items { { open, "dead tree", 3 }, { shore, "reeds", 5 }, { water, "lily pads", 4 }, { open, "gravestone", 2 }, { shore, "frog", 1 } };
        if (hasAny(prompt, { "witch", "haunted" }))
            items.insert(items.end(), { { open, "cauldron", 1 }, { open, "skull pile", 1 } });
        return items;
    }
    if (biome == "desert")
        return { { open, "tent", 1 }, { open, "camel", 1 }, { path, "sacks", 2 }, { open, "skull pile", 1 }, { open, "boulders", 2 } };
    if (biome == "beach") {
        Items items { { shore, "shell", 3 }, { shore, "rowboat", 1 }, { open, "log", 2 } };
        if (hasAny(prompt, { "pirate", "cove", "shipwreck", "treasure" }))
            items.insert(items.end(), { { open, "chest", 1 }, { path, "barrels", 2 }, { open, "skull pile", 1 } });
        if (hasAny(prompt, { "lagoon", "flamingo" }))
            items.insert(items.end(), { { water, "lily pads", 2 }, { shore, "reeds", 3 } });
        return items;
    }
    if (biome == "volcanic")
        return { { open, "boulders", 5 }, { open, "skull pile", 2 }, { open, "dead tree", 3 } };
    if (biome == "forest" || biome == "autumn") {
        Items items { { open, "stump", 2 }, { open, "log", 2 }, { open, "mushroom ring", 1 } };
        if (biome == "autumn")
            items.insert(items.end(), { { open, "pumpkins", 3 }, { open, "haystack", 1 }, { path, "scarecrow", 1 } });
        return items;
    }
    if (biome == "fae")
        return { { open, "mushroom ring", 2 }, { open, "crystal", 3 }, { open, "giant mushroom", 2 } };
    if (biome == "town")
        return { { path, "well", 1 }, { path, "bench", 2 }, { path, "flower pots", 3 }, { path, "apple cart", 1 }, { open, "haystack", 1 } };
    if (biome == "city")
        return { { path, "bench", 3 }, { path, "flower pots", 3 } };
    if (biome == "eastTemple")
        return { { path, "flower pots", 2 }, { open, "well", 1 }, { water, "lotus", 2 } };
    if (biome == "snow")
        return { { open, "snowman", 2 }, { open, "log", 2 }, { path, "sled", 1 } };
    if (biome == "ruins")
        return { { open, "boulders", 3 }, { open, "obelisk", 1 }, { open, "stump", 1 } };
    if (biome == "blossom")
        return { { water, "lotus", 3 }, { path, "bench", 2 }, { path, "flower pots", 2 } };
    if (biome == "mountain")
        return { { open, "boulders", 4 }, { path, "campfire", 1 }, { open, "log", 1 } };
    return { { open, "haystack", 1 }, { open, "sheep", 2 }, { open, "stump", 1 }, { water, "lily pads", 2 }, { shore, "reeds", 3 } };
}

}

std::vector<Item> items(std::string_view prompt, std::string_view biome, bool snow)
{
    WordSet words;
    for (const std::string& word : Text::letterWords(prompt))
        words.insert(word);

    Items all;
    // When no template is picked, the list simply starts with the biome's items.
    if (std::optional<Skeletons::Kind> kind = Skeletons::pick(prompt)) {
        for (const Skeletons::DecorEntry& entry : Skeletons::decor(*kind)) {
            std::optional<Role> role = roleOf(entry.role);
            if (role && wanted(entry, words))
                all.push_back({ *role, entry.name, entry.count });
        }
    }
    Items biomeList = biomeItems(biome, words);
    all.insert(all.end(), biomeList.begin(), biomeList.end());
    // The snow biome already lists two snowmen of its own.
    if (snow && biome != "snow")
        all.push_back({ Role::open, "snowman", 1 });
    // In a desert siege the camp's three tents are dropped below, since the biome's single tent
    // already stands before them.
    if (hasAny(words, { "siege", "besieged", "battle", "war", "attack", "invasion", "burning" }))
        all.insert(all.end(),
            { { Role::open, "campfire", 3 }, { Role::open, "tent", 3 }, { Role::path, "banners", 2 }, { Role::path, "torch", 3 }, { Role::open, "boulders", 3 } });

    // Compares by name alone, so role and count come from the first occurrence. The items can be
    // moved because all is not read again afterwards.
    Items kept;
    for (Item& item : all) {
        if (std::none_of(kept.begin(), kept.end(), [&](const Item& k) { return k.name == item.name; }))
            kept.push_back(std::move(item));
    }
    return kept;
}

}
