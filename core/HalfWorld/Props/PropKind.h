#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace dioravel::PropLibrary {

// The 81 catalog props, in a fixed order that is part of the contract: animals are 6...34.
enum class Kind : std::uint8_t {
    // Statues.
    dragonStatue,
    lionStatue,
    angelStatue,
    knightStatue,
    heroStatue,
    obelisk,
    // Animals.
    flamingo,
    deer,
    cat,
    dog,
    cow,
    sheep,
    chicken,
    horse,
    duck,
    swan,
    fox,
    bear,
    penguin,
    camel,
    pig,
    goat,
    wolf,
    lion,
    elephant,
    giraffe,
    zebra,
    rabbit,
    owl,
    crow,
    parrot,
    peacock,
    heron,
    frog,
    turtle,
    // Village and market.
    barrels,
    crates,
    sacks,
    appleCart,
    flowerPots,
    banners,
    well,
    fountain,
    signpost,
    bench,
    campfire,
    tent,
    wagon,
    haystack,
    fence,
    scarecrow,
    windmill,
    rowboat,
    dock,
    bridge,
    chest,
    pumpkins,
    torch,
    beehive,
    snowman,
    totem,
    // Fantasy.
    crystal,
    mushroomRing,
    witchHut,
    cauldron,
    gravestone,
    skullPile,
    deadTree,
    giantMushroom,
    portal,
    castleTower,
    iceSpire,
    // Water and nature.
    lilyPads,
    reeds,
    coral,
    shell,
    log,
    stump,
    boulders,
    waterfall,
    lotus,
};

inline constexpr std::size_t kindCount = 81;

int ordinal(Kind kind);
// The case name, such as "appleCart".
std::string_view rawValue(Kind kind);
// The kind whose case name is exactly `name`, letter case included.
std::optional<Kind> kindNamed(std::string_view name);
const std::array<Kind, kindCount>& allCases();

bool isAnimal(Kind kind);
// Boats, rafts, lily pads and lotus ride on the water rather than stand in it.
bool floats(Kind kind);

}
