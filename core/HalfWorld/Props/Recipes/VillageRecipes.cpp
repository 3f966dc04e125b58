#include "core/HalfWorld/Props/Recipes/VillageRecipes.h"

#include "core/HalfWorld/Props/PropDraw.h"

#include <array>
#include <cassert>
#include <cstddef>

namespace dioravel::PropLibrary {

namespace {

using Recipe = PropArt (*)(Draw&);

struct KindRecipe {
    Kind kind;
    Recipe recipe;
};

constexpr std::array<KindRecipe, 26> recipes { {
    { Kind::barrels, barrels },
    { Kind::crates, crates },
    { Kind::sacks, sacks },
    { Kind::appleCart, appleCart },
    { Kind::flowerPots, flowerPots },
    { Kind::banners, banners },
    { Kind::well, well },
    { Kind::fountain, fountain },
    { Kind::signpost, signpost },
    { Kind::bench, bench },
    { Kind::campfire, campfire },
    { Kind::tent, tent },
    { Kind::wagon, wagon },
    { Kind::haystack, haystack },
    { Kind::fence, fence },
    { Kind::scarecrow, scarecrow },
    { Kind::windmill, windmill },
    { Kind::rowboat, rowboat },
    { Kind::dock, dock },
    { Kind::bridge, bridge },
    { Kind::chest, chest },
    { Kind::pumpkins, pumpkins },
    { Kind::torch, torch },
    { Kind::beehive, beehive },
    { Kind::snowman, snowman },
    { Kind::totem, totem },
} };

constexpr std::size_t raw(Kind kind) { return static_cast<std::size_t>(kind); }

// The table is indexed by the kind's distance from the first village kind.
constexpr bool inCatalogOrder()
{
    for (std::size_t i = 0; i < recipes.size(); ++i) {
        if (raw(recipes[i].kind) != raw(recipes.front().kind) + i)
            return false;
    }
    return true;
}
static_assert(inCatalogOrder());

}

bool isVillageKind(Kind kind)
{
    return raw(kind) >= raw(recipes.front().kind) && raw(kind) <= raw(recipes.back().kind);
}

PropArt drawVillageKind(Draw& draw, Kind kind)
{
    assert(isVillageKind(kind));
    if (!isVillageKind(kind))
        return draw.fallback();
    return recipes[raw(kind) - raw(recipes.front().kind)].recipe(draw);
}

}
