/*
 * Builds the signpost and the bench, and picks the names the signpost shows. The names depend on
 * the seed alone, so signpostWords gives the same pair to any caller as to the paint step. The
 * bench has no paint step and is made of solids only.
 */
#include "core/HalfWorld/Props/PropDraw.h"
#include "core/HalfWorld/Props/Recipes/RecipeFrame.h"
#include "core/HalfWorld/Props/Recipes/VillageRecipes.h"
#include "core/HalfWorld/Props/Sculpt.h"
#include "core/HalfWorld/Props/TinyFont.h"
#include "core/Primitives/Canvas.h"

#include <array>
#include <memory>
#include <string_view>

namespace dioravel::PropLibrary {

namespace {

using Tex = PropMat::Tex;

constexpr std::array<std::string_view, 6> placeNames { "INN", "MKT", "TOWN", "PORT", "WELL", "HILL" };
// The lower board names the place two further on.
constexpr std::size_t lowerBoardStep = 2;

}

std::pair<std::string_view, std::string_view> signpostWords(std::int64_t seed)
{
    std::size_t upper = seedIndex(seed, placeNames.size());
    // The remainder wraps the lower name round: upper = 4 gives WELL above and INN below, from 6 %
    // 6 = 0. With six names and a step of 2 the boards cannot match.
    return { placeNames[upper], placeNames[(upper + lowerBoardStep) % placeNames.size()] };
}

Sculpted signpostModel(Draw& draw)
{
    const Palette& pal = draw.pal;
    Sculpted out = emptyModel(30, 38);
    Sculpt& model = *out.model;
    int post = standardMat(model, pal, pal.wood, Tex::wood);
    int board = standardMat(model, pal, pal.woodLight, Tex::planks);
    model.limb(15, 4, 0, 15, 36, 0, 1.6, 1.8, post);
    // The upper board points right and the lower one left. Both lie in front of the post, at
    // depths 3 and 2.
    constexpr std::array<Sculpt::Point, 5> upperBoard { { { 4, 8 }, { 22, 8 }, { 26, 11.5 }, { 22, 15 }, { 4, 15 } } };
    constexpr std::array<Sculpt::Point, 5> lowerBoard { { { 26, 17 }, { 9, 17 }, { 5, 20.5 }, { 9, 24 }, { 26, 24 } } };
    model.poly(upperBoard, 3, 0, 0.1, 1, board, 0);
    model.poly(lowerBoard, 2, 0, 0.1, 1, board, 0);
    model.ball(15, 3.5, 1, 2, 1.5, 1.5, post);
    // The views refer to string literals, so they outlive this call. The text starts two rows
    // below each board's top edge and has to move with it.
    out.paint = [words = signpostWords(draw.seed), ink = pal.woodDark](Canvas& c) {
        TinyFont::draw(words.first, c, 6, 10, ink);
        TinyFont::draw(words.second, c, 12, 19, ink);
    };
    return out;
}

Sculpted benchModel(Draw& draw)
{
    const Palette& pal = draw.pal;
    Sculpted out = emptyModel(36, 24);
    Sculpt& model = *out.model;
    int slat = standardMat(model, pal, pal.woodLight, Tex::planks);
    int frame = standardMat(model, pal, pal.hoopDark, Tex::metal);
    model.limb(5, 14, -3, 5, 22, -3, 1, 1, frame);
    model.limb(31, 14, -3, 31, 22, -3, 1, 1, frame);
    // Slats 2 rows high every 3.2 rows leave gaps of 1.2 through which the background shows.
    for (double y : { 4.0, 7.2, 10.4 })
        model.box(3, y, 30, 2, 0, -3, slat);
    model.box(2, 15, 32, 2, 4, 0, slat);
    // The front legs stand at depth 2, while the back pair shares -3 with the backrest.
    model.limb(4, 16, 2, 4, 22, 2, 1, 1, frame);
    model.limb(32, 16, 2, 32, 22, 2, 1, 1, frame);
    return out;
}

}
