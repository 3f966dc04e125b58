/*
 * Chooses the recipe that draws a request. makeRecipe sends a request without a kind to
 * fallbackRecipe, a statue of an animal kind to animalStatue and the rest to kindRecipe. There the
 * bird and animal tests run before the switch, so both families are drawn from specs, while the
 * switch lists kinds with a function of their own.
 */
#include "core/HalfWorld/Props/Recipes/RecipeDispatch.h"

#include "core/HalfWorld/Props/FallbackNouns.h"
#include "core/HalfWorld/Props/PropDraw.h"
#include "core/HalfWorld/Props/Recipes/Animals.h"
#include "core/HalfWorld/Props/Recipes/Birds.h"
#include "core/HalfWorld/Props/Recipes/Fallback.h"
#include "core/HalfWorld/Props/Recipes/Fantasy.h"
#include "core/HalfWorld/Props/Recipes/Nature.h"
#include "core/HalfWorld/Props/Recipes/Quadrupeds.h"
#include "core/HalfWorld/Props/Recipes/Statues.h"
#include "core/HalfWorld/Props/Recipes/VillageRecipes.h"

#include <string>

namespace dioravel::PropLibrary {

namespace {

constexpr RGBA brownHenBody { 192, 122, 58, 255 };
constexpr RGBA brownHenWing { 138, 74, 40, 255 };
constexpr double requestWingShade = 0.8;

PropArt birdKind(Draw& draw, Kind kind)
{
    Bird spec = birdSpec(kind);
    // Even seeds, zero and negative ones included, give the brown hen; odd seeds keep the colours
    // of birdSpec.
    if (kind == Kind::chicken && draw.seed % 2 == 0) {
        spec.bodyColor = brownHenBody;
        spec.wingColor = brownHenWing;
    }
    // Runs after the hen choice, so a requested colour replaces the brown hen's colours too. The
    // wing is derived from it to stay darker than the body.
    if (auto colour = requestColour(draw)) {
        spec.bodyColor = *colour;
        spec.wingColor = colour->scaled(requestWingShade);
    }
    return bird(draw, spec);
}

PropArt kindRecipe(Draw& draw, Kind kind)
{
    if (isBird(kind))
        return birdKind(draw, kind);
    // Frog and turtle are let through to their own cases below. Another animal kind with its own
    // recipe needs the same exception, or its case is never reached.
    if (isAnimal(kind) && kind != Kind::frog && kind != Kind::turtle)
        return quadruped(draw, quadSpec(kind, requestColour(draw)));
    switch (kind) {
    case Kind::dragonStatue:
        return dragonStatue(draw);
    case Kind::lionStatue:
        return lionStatue(draw);
    case Kind::angelStatue:
        return angelStatue(draw);
    case Kind::knightStatue:
        return figureStatue(draw, false);
    case Kind::heroStatue:
        return figureStatue(draw, true);
    case Kind::obelisk:
        return obelisk(draw);
    case Kind::frog:
        return frog(draw);
    case Kind::turtle:
        return turtle(draw);
    case Kind::crystal:
        return crystal(draw);
    case Kind::mushroomRing:
        return mushroomRing(draw);
    case Kind::witchHut:
        return witchHut(draw);
    case Kind::cauldron:
        return cauldron(draw);
    case Kind::gravestone:
        return gravestone(draw);
    case Kind::skullPile:
        return skullPile(draw);
    case Kind::deadTree:
        return deadTree(draw);
    case Kind::giantMushroom:
        return giantMushroom(draw);
    case Kind::portal:
        return portal(draw);
    case Kind::castleTower:
        return castleTower(draw);
    case Kind::iceSpire:
        return iceSpire(draw);
    case Kind::lilyPads:
        return lilyPads(draw);
    case Kind::reeds:
        return reeds(draw);
    case Kind::coral:
        return coral(draw);
    case Kind::shell:
        return shell(draw);
    case Kind::log:
        return log(draw);
    case Kind::stump:
        return stump(draw);
    case Kind::boulders:
        return boulders(draw);
    case Kind::waterfall:
        return waterfall(draw);
    case Kind::lotus:
        return lotus(draw);
    // A kind missing from the cases above ends up here without a compiler warning, so add new ones
    // explicitly.
    default:
        return drawVillageKind(draw, kind); // barrels through totem
    }
}

}

PropArt makeRecipe(Draw& draw)
{
    if (!draw.kind)
        return fallbackRecipe(draw);
    if (draw.req && draw.req->statue && isAnimal(*draw.kind))
        return animalStatue(draw, *draw.kind);
    return kindRecipe(draw, *draw.kind);
}

PropArt fallbackRecipe(Draw& draw)
{
    std::string noun(draw.req ? std::string_view(draw.req->noun) : nounOfNothing);
    // This reads statueWord, not the statue flag that makeRecipe tests for kinds. Other nouns are
    // drawn as usual even with a statue word.
    if (draw.req && draw.req->statueWord && (FallbackNouns::isAnimal(noun) || FallbackNouns::isBird(noun))) {
        // Statue mode is set on a copy, so the caller's context, which onPlinth also gets, keeps
        // its own setting.
        Draw statue = draw;
        statue.statueMode = true;
        PropArt art = fallbackArt(statue, noun);
        return onPlinth(draw, art);
    }
    return fallbackArt(draw, noun);
}

}
