/*
 * Draws a prop from a phrase or a kind by building a context and passing it to the recipes. The
 * random state depends only on seed and kind, so phrases that resolve to the same kind share it.
 * Whether a catalog prop floats is decided here, after its recipe has run.
 */
#include "core/HalfWorld/Props/PropLibraryArt.h"

#include "core/HalfWorld/Foundation/Fnv1a.h"
#include "core/HalfWorld/Props/PropResolve.h"
#include "core/HalfWorld/Props/Recipes/RecipeDispatch.h"

namespace dioravel::PropLibrary {

namespace {

constexpr std::uint64_t seedScale = 7919;
constexpr std::uint64_t kindTermMask = 0xFFFF;

Draw makeContext(std::optional<Kind> kind, std::int64_t seed, const PaintContext& paint, std::optional<Request> request)
{
    // Designated initialisers have to follow the field order of Draw.
    return Draw {
        .kind = kind,
        .seed = seed,
        .pal = paint.palette,
        .snow = paint.snow,
        .req = std::move(request),
        .rng = SeededRNG::fromState(startState(seed, kind)),
        .statueMode = false,
    };
}

}

std::uint64_t kindTerm(Kind kind)
{
    return fnv1a64(rawValue(kind)) & kindTermMask;
}

std::uint64_t startState(std::int64_t seed, std::optional<Kind> kind)
{
    // Unsigned arithmetic makes negative seeds and overflow wrap in a defined way.
    std::uint64_t state = std::uint64_t(seed) * seedScale + SeededRNG::golden;
    if (kind)
        state += kindTerm(*kind);
    return state;
}

Draw context(std::string_view phrase, std::int64_t seed, const PaintContext& paint)
{
    Request request = resolve(phrase);
    // Read before the request is moved into the context.
    std::optional<Kind> kind = request.kind;
    return makeContext(kind, seed, paint, std::move(request));
}

Draw context(Kind kind, std::int64_t seed, const PaintContext& paint)
{
    return makeContext(kind, seed, paint, std::nullopt);
}

PropArt art(std::string_view phrase, std::int64_t seed, const PaintContext& paint)
{
    Draw draw = context(phrase, seed, paint);
    if (!draw.kind)
        return fallbackRecipe(draw);
    PropArt drawn = makeRecipe(draw);
    // Overrides whatever the recipe left in this field; the fallback drawing above keeps its own
    // value.
    drawn.floats = floats(*draw.kind);
    return drawn;
}

PropArt art(Kind kind, std::int64_t seed, const PaintContext& paint)
{
    Draw draw = context(kind, seed, paint);
    PropArt drawn = makeRecipe(draw);
    drawn.floats = floats(kind);
    return drawn;
}

}
