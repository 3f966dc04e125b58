/*
 * Ties each village kind to the function that builds its model and to the finish its picture gets.
 * drawVillageKind looks up the row, builds the model, renders it with its paint step, applies the
 * finish and last sets sway and light; villageModel stops after the build. The table follows the
 * order of the Kind enumeration, which is checked at compile time, so a lookup is a subtraction
 * and not a search.
 */
#include "core/HalfWorld/Props/Recipes/VillageRecipes.h"

#include "core/HalfWorld/Props/PropDraw.h"
#include "core/HalfWorld/Props/Sculpt.h"
#include "core/Primitives/Canvas.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <optional>

namespace dioravel::PropLibrary {

namespace {

using Model = Sculpted (*)(Draw&);

// How a rendered model becomes the kind's PropArt: the standard finish with its blocker factor
// (none: blocks nothing), sway and light point.
struct Finish {
    // An empty {} in the table therefore means the standard blocker. A kind that blocks nothing
    // has to say std::nullopt outright, as dock and bridge do.
    std::optional<double> blocker = standardBlocker;
    double sway = 0;
    std::optional<PropArt::Point> glow;
};

struct KindRecipe {
    Kind kind;
    Model model;
    Finish finish;
};

// A new kind needs its row at the same place as in the enumeration, and the array size raised with
// it. A row left out would be value-initialised with a null model, which the order check below
// rejects.
constexpr std::array<KindRecipe, 26> recipes { {
    { Kind::barrels, barrelsModel, {} },
    { Kind::crates, cratesModel, {} },
    { Kind::sacks, sacksModel, {} },
    { Kind::appleCart, appleCartModel, {} },
    { Kind::flowerPots, flowerPotsModel, { .blocker = standardBlocker, .sway = 0.5, .glow = std::nullopt } },
    { Kind::banners, bannersModel, { .blocker = 0.3, .sway = 0.45, .glow = std::nullopt } },
    { Kind::well, wellModel, {} },
    { Kind::fountain, fountainModel, {} },
    { Kind::signpost, signpostModel, { .blocker = 0.3, .sway = 0, .glow = std::nullopt } },
    { Kind::bench, benchModel, {} },
    { Kind::campfire, campfireModel, { .blocker = standardBlocker, .sway = 0, .glow = PropArt::Point { 17, 24 } } },
    { Kind::tent, tentModel, {} },
    { Kind::wagon, wagonModel, {} },
    { Kind::haystack, haystackModel, {} },
    { Kind::fence, fenceModel, { .blocker = 0.95, .sway = 0, .glow = std::nullopt } },
    { Kind::scarecrow, scarecrowModel, { .blocker = 0.2, .sway = 0.6, .glow = std::nullopt } },
    { Kind::windmill, windmillModel, { .blocker = 0.6, .sway = 0, .glow = std::nullopt } },
    { Kind::rowboat, rowboatModel, {} },
    { Kind::dock, dockModel, { .blocker = std::nullopt, .sway = 0, .glow = std::nullopt } },
    { Kind::bridge, bridgeModel, { .blocker = std::nullopt, .sway = 0, .glow = std::nullopt } },
    { Kind::chest, chestModel, {} },
    { Kind::pumpkins, pumpkinsModel, {} },
    { Kind::torch, torchModel, { .blocker = 0.3, .sway = 0, .glow = PropArt::Point { 7, 5 } } },
    { Kind::beehive, beehiveModel, {} },
    { Kind::snowman, snowmanModel, {} },
    { Kind::totem, totemModel, {} },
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
// Guards both the lookup and the range test, which rely on the kinds being consecutive.
static_assert(inCatalogOrder());

// Out of range only when the caller broke the precondition; the clamp keeps the read in the table.
const KindRecipe& recipeOf(Kind kind)
{
    assert(isVillageKind(kind));
    // The subtraction is unsigned, so a kind before the first wraps to a huge number. With
    // assertions off, the clamp turns that, like a kind past the end, into the last row.
    std::size_t index = raw(kind) - raw(recipes.front().kind);
    return recipes[std::min(index, recipes.size() - 1)];
}

}

bool isVillageKind(Kind kind)
{
    return raw(kind) >= raw(recipes.front().kind) && raw(kind) <= raw(recipes.back().kind);
}

Sculpted villageModel(Draw& draw, Kind kind)
{
    // Runs the recipe afresh on each call, so for kinds that draw from the context's generator a
    // second call continues from where the first left it.
    return recipeOf(kind).model(draw);
}

PropArt drawVillageKind(Draw& draw, Kind kind)
{
    const KindRecipe& recipe = recipeOf(kind);
    // Must stay alive past the render, because the finish reads the model again next to the
    // canvas.
    Sculpted sculpted = recipe.model(draw);
    Canvas canvas = sculpted.render(draw.seed, draw.paint());
    const Finish& finish = recipe.finish;
    // An absent blocker and a factor of 0 take different paths: only the absent one selects the
    // zero-blocker finish. The canvas is moved from in either case and must not be used
    // afterwards.
    PropArt art = finish.blocker ? standardFinish(*sculpted.model, std::move(canvas), *finish.blocker)
                                 : zeroBlockerFinish(*sculpted.model, std::move(canvas));
    art.sway = finish.sway;
    // Without a light point, glow stays as the finish left it; sway is overwritten in every case.
    if (finish.glow)
        art.glow = { *finish.glow };
    return art;
}

}
