#pragma once

#include "core/HalfWorld/Foundation/PaintContext.h"
#include "core/HalfWorld/Foundation/PropArt.h"
#include "core/HalfWorld/Foundation/WorldSpec.h"
#include "core/HalfWorld/Library/LibraryPicker.h"

#include <optional>
#include <string_view>
#include <vector>

// The things the asset library suggests for a world (wells, signposts, flowers, one scarecrow
// field...), shared by the placer of worlds without a plan and the plan placer.
namespace dioravel::LibraryExtras {

// The extras of the world: wild ones when its description (its name without a prompt) names no
// settlement; a skeleton's own decor is not repeated.
std::vector<LibraryPicker::Extra> of(const WorldSpec& spec, const LibraryPicker::Context& context);

// The art of one copy of an extra, taking seeds as it needs them: flowers are a plant of the
// library, else the catalog's flowers; any other phrase is library decor. None ends the extra.
template<typename Seeds>
std::optional<PropArt> art(std::string_view phrase, const LibraryPicker::Context& context, Seeds nextSeed, const PaintContext& paint)
{
    if (phrase != "flowers")
        return LibraryPicker::decor(phrase, context, nextSeed(), paint);
    if (std::optional<PropArt> plant = LibraryPicker::art(LibraryPicker::Role::plant, context, nextSeed()))
        return plant;
    return LibraryPicker::named("flowers", context, nextSeed());
}

// The spacing an extra keeps, in tiles: flowers stand close, decor by the width of its blocker.
double spacing(std::string_view phrase, const PropArt& art, int tile);

// The art labelled with the pass word and the phrase, unless it carries a label already.
PropArt labelled(PropArt art, std::string_view pass, std::string_view phrase);

}
