/*
 * Turns an animal kind and an optional colour into the full Quad description of a four-legged
 * animal. A constant table holds one row per known kind, split into body shape and look, and
 * quadSpec finds the row or falls back to a plain default. It then copies the values into a fresh
 * Quad and applies the requested colour to that copy, so the table itself stays unchanged.
 */
#include "core/HalfWorld/Props/Recipes/Quadrupeds.h"
#include "core/HalfWorld/Props/Recipes/RowColours.h"

#include <array>

namespace dioravel::PropLibrary {

namespace {

using Ears = Quad::Ears;
using Tail = Quad::Tail;
using Tex = PropMat::Tex;

// Factor that darkens a requested colour into its own spots or stripes.
constexpr double patternShade = 0.45;

using RowColours::none;
using RowColours::rgb;

// Proportions of the body. The rows below fill these nine numbers by position, so swapping two of
// them compiles without a warning and yields a misshapen animal. The deer's 10 and 1.1, for
// example, are its leg length and leg radius.
struct QuadShape {
    double bodyRx, bodyRy, legLength, legRadius, neckLength, neckRise, headRadius, snoutLength, snoutRadius;
    Ears ears;
    Tail tail;
    double hump;
};

// Colours, texture and special features. An empty optional means the kind defines no separate
// colour for that part.
struct QuadLook {
    RGBA color;
    std::optional<RGBA> bellyColor;
    RGBA darkColor;
    Tex tex;
    // Also filled by position, in the order pattern, mane, tail tip, legs. The fox leaves the
    // first two empty and sets the last two, while the horse sets only the mane.
    std::optional<RGBA> patternColor, maneColor, tailTipColor, legColor;
    // The elephant sets the first two of these and the rabbit only the third.
    bool trunk, tusks, crouching;
};

// Keeps shape and look apart so that each can fall back to its default as a unit.
struct QuadRow {
    Kind kind;
    QuadShape shape;
    QuadLook look;
};

// Every kind without a row of its own: a plain brown animal.
constexpr QuadShape defaultShape { 9, 5.5, 8, 1.5, 5, 0.7, 3.4, 3, 1.7, Ears::pointed, Tail::hanging, 0 };
// Has no pattern colour and a fur texture, so a requested colour changes only its main colour.
constexpr QuadLook defaultLook { { 138, 106, 74, 255 }, none, { 58, 42, 32, 255 }, Tex::fur, none, none, none, none, false, false, false };

// The array's length is deduced, so a new row needs no count to be updated. Each kind appears
// once; with a duplicate, the search would return the first. Rows textured with spots or stripes,
// the cow, cat, giraffe and zebra, also give a pattern colour, and a new row of that sort should
// do the same. The elephant has a trunk and therefore a snout of zero length and radius.
constexpr std::array quadRows {
    QuadRow { Kind::deer, { 8, 5, 10, 1.1, 6, 0.8, 2.8, 3, 1.4, Ears::antlers, Tail::puff, 0 },
        { { 168, 112, 62, 255 }, rgb(230, 210, 176), { 58, 42, 32, 255 }, Tex::fur, none, none, none, none, false, false, false } },
    QuadRow { Kind::cat, { 5, 3.2, 4.5, 1, 2, 0.8, 2.8, 0.8, 1.2, Ears::pointed, Tail::curled, 0 },
        { { 224, 154, 80, 255 }, rgb(244, 226, 200), { 74, 48, 32, 255 }, Tex::stripes, rgb(184, 106, 48), none, none, none, false, false, false } },
    QuadRow { Kind::dog, { 6.5, 4, 6, 1.3, 3, 0.8, 3.2, 2.6, 1.5, Ears::floppy, Tail::hanging, 0 },
        { { 192, 136, 80, 255 }, rgb(240, 224, 200), { 58, 42, 32, 255 }, Tex::fur, none, none, none, none, false, false, false } },
    QuadRow { Kind::cow, { 11, 6.5, 7, 1.9, 3, 0.4, 3.6, 2.4, 2.3, Ears::horns, Tail::tufted, 0 },
        { { 240, 236, 226, 255 }, none, { 58, 48, 48, 255 }, Tex::spots, rgb(58, 52, 50), none, none, none, false, false, false } },
    QuadRow { Kind::sheep, { 8, 6, 5, 1.1, 2, 0.5, 2.8, 1.8, 1.5, Ears::floppy, Tail::puff, 0 },
        { { 242, 238, 226, 255 }, none, { 46, 42, 42, 255 }, Tex::wool, none, none, none, none, false, false, false } },
    QuadRow { Kind::horse, { 10, 6, 12, 1.6, 8, 0.75, 3.2, 4.5, 1.9, Ears::pointed, Tail::flowing, 0 },
        { { 138, 84, 48, 255 }, none, { 42, 28, 20, 255 }, Tex::fur, none, rgb(58, 36, 24), none, none, false, false, false } },
    QuadRow { Kind::fox, { 7, 3.8, 5.5, 1.1, 3, 0.7, 3, 3, 1.1, Ears::pointed, Tail::bushy, 0 },
        { { 224, 112, 44, 255 }, rgb(246, 234, 216), { 42, 28, 24, 255 }, Tex::fur, none, none, rgb(246, 240, 228), rgb(58, 36, 32), false, false, false } },
    QuadRow { Kind::bear, { 11, 7.5, 6, 2.6, 2, 0.3, 4.2, 2.6, 2, Ears::round, Tail::none, 0 },
        { { 106, 74, 48, 255 }, none, { 42, 30, 22, 255 }, Tex::fur, none, none, none, none, false, false, false } },
    QuadRow { Kind::camel, { 9.5, 5.5, 13, 1.5, 9, 0.55, 2.8, 3.5, 1.6, Ears::round, Tail::hanging, 5 },
        { { 200, 154, 96, 255 }, none, { 74, 52, 32, 255 }, Tex::fur, none, none, none, none, false, false, false } },
    QuadRow { Kind::pig, { 8, 5.5, 4, 1.5, 1, 0.3, 3.6, 2, 1.8, Ears::floppy, Tail::curled, 0 },
        { { 240, 168, 168, 255 }, none, { 138, 74, 80, 255 }, Tex::smooth, none, none, none, none, false, false, false } },
    QuadRow { Kind::goat, { 7.5, 4.5, 7, 1.2, 4, 0.75, 2.8, 2.6, 1.4, Ears::horns, Tail::puff, 0 },
        { { 232, 226, 214, 255 }, none, { 58, 52, 48, 255 }, Tex::fur, none, none, none, none, false, false, false } },
    QuadRow { Kind::wolf, { 8, 4.2, 6.5, 1.3, 3, 0.6, 3.2, 3.2, 1.3, Ears::pointed, Tail::bushy, 0 },
        { { 138, 138, 144, 255 }, rgb(216, 214, 210), { 42, 42, 48, 255 }, Tex::fur, none, none, none, none, false, false, false } },
    QuadRow { Kind::lion, { 9.5, 5.5, 7, 1.9, 3, 0.6, 3.6, 2.4, 1.8, Ears::round, Tail::tufted, 0 },
        { { 208, 160, 96, 255 }, none, { 74, 48, 32, 255 }, Tex::fur, none, rgb(138, 84, 40), none, none, false, false, false } },
    QuadRow { Kind::elephant, { 13, 9, 8, 3.2, 1, 0.5, 6, 0, 0, Ears::round, Tail::hanging, 0 },
        { { 154, 152, 156, 255 }, none, { 74, 72, 76, 255 }, Tex::stone, none, none, none, none, true, true, false } },
    QuadRow { Kind::giraffe, { 8, 5.5, 15, 1.4, 18, 0.92, 2.6, 3, 1.4, Ears::horns, Tail::tufted, 0 },
        { { 240, 204, 128, 255 }, none, { 74, 52, 32, 255 }, Tex::spots, rgb(168, 100, 46), rgb(168, 100, 46), none, none, false, false, false } },
    QuadRow { Kind::zebra, { 9.5, 5.8, 11, 1.5, 7, 0.7, 3, 4, 1.8, Ears::pointed, Tail::tufted, 0 },
        { { 242, 240, 234, 255 }, none, { 34, 34, 38, 255 }, Tex::stripes, rgb(38, 38, 42), rgb(38, 38, 42), none, none, false, false, false } },
    QuadRow { Kind::rabbit, { 4.5, 4, 2.5, 1.2, 1, 0.9, 2.8, 1, 1.2, Ears::long_, Tail::puff, 0 },
        { { 200, 180, 154, 255 }, rgb(242, 234, 224), { 74, 58, 48, 255 }, Tex::fur, none, none, none, none, false, false, true } },
};

// Searches the table from the front and returns null for a kind without a row, which the caller
// must check. The pointer stays valid for the whole run because the table has static storage.
const QuadRow* quadRowOf(Kind kind)
{
    for (const QuadRow& row : quadRows) {
        if (row.kind == kind)
            return &row;
    }
    return nullptr;
}

}

Quad quadSpec(Kind kind, std::optional<RGBA> color)
{
    const QuadRow* row = quadRowOf(kind);
    // Both choices are constants with static storage, so the reference binds without a copy and
    // cannot dangle.
    const QuadShape& shape = row ? row->shape : defaultShape;
    const QuadLook& look = row ? row->look : defaultLook;
    // Filled by position, so this list must follow the order of Quad's members. That order differs
    // from QuadLook's: the tail tip and leg colours come after the three flags here, but before
    // them there. The closing false is the same for every kind.
    Quad spec {
        shape.bodyRx,
        shape.bodyRy,
        shape.legLength,
        shape.legRadius,
        shape.neckLength,
        shape.neckRise,
        shape.headRadius,
        shape.snoutLength,
        shape.snoutRadius,
        shape.ears,
        shape.tail,
        shape.hump,
        look.color,
        look.bellyColor,
        look.darkColor,
        look.tex,
        look.patternColor,
        look.maneColor,
        look.trunk,
        look.tusks,
        look.crouching,
        look.tailTipColor,
        look.legColor,
        false,
    };
    // A request replaces the main colour and, for spotted or striped kinds, the pattern. Belly,
    // mane, dark, tail tip and leg colours keep the table's values, so a recoloured zebra still
    // has its dark mane.
    if (color) {
        spec.color = *color;
        // The pattern is derived from the request so that it still shows against the new coat: red
        // 200, green 100 and blue 40 on a cow give spots of about 90, 45 and 18. Other textures
        // keep their empty pattern colour.
        if (spec.tex == Tex::spots || spec.tex == Tex::stripes)
            spec.patternColor = color->scaled(patternShade);
    }
    return spec;
}

}
