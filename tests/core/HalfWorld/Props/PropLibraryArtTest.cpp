/*
 * Follows a drawing from its inputs to a finished picture. A phrase or a kind is turned into a
 * drawing state whose random start depends on the seed and the kind, and the picture is then made
 * from that state. The tests fix the start values exactly, since a changed start would alter the
 * random sequence behind a given seed.
 */
#include "core/HalfWorld/Props/PropLibraryArt.h"
#include "core/HalfWorld/Foundation/PaintContext.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <string>

namespace dioravel::PropLibrary {
namespace {

constexpr std::uint64_t golden = 0x9E3779B97F4A7C15ull;

TEST(PropLibraryArt, KindTermIsAFixedHashOfTheName)
{
    // The low 16 bits of FNV-1a 64 of "torch" and of "lion".
    EXPECT_EQ(kindTerm(Kind::torch), 3937u);
    EXPECT_EQ(kindTerm(Kind::lion), 20479u);
    std::set<std::uint64_t> terms;
    for (Kind kind : allCases()) {
        EXPECT_LT(kindTerm(kind), 65536u);
        terms.insert(kindTerm(kind));
    }
    // Sixteen bits leave room for collisions, so the terms need only be mostly distinct, not
    // unique.
    EXPECT_GT(terms.size(), 70u);
}

// The start is seed * 7919 + golden + kind term, modulo 2^64. For seed -1 without a kind that is
// golden - 7919, which gives the third-last digit group 190 and the end 566; the unsigned wrap is
// intended and must not become signed overflow.
TEST(PropLibraryArt, StartStateWraps)
{
    struct Case {
        std::int64_t seed;
        std::optional<Kind> kind;
        std::uint64_t expected;
    };
    const Case cases[] = {
        { 0, std::nullopt, golden },
        { 0, Kind::torch, golden + 3937 },
        { 3, Kind::lion, 3 * 7919 + golden + 20479 },
        { -1, std::nullopt, 11400714819323190566ull },
        { std::numeric_limits<std::int64_t>::max(), std::nullopt, 9223372036854767889ull + golden },
    };
    for (const Case& c : cases)
        EXPECT_EQ(startState(c.seed, c.kind), c.expected) << c.seed;
}

TEST(PropLibraryArt, PhraseDoorCarriesTheResolvedRequest)
{
    Palette palette;
    palette.wood = { 1, 2, 3, 255 };
    Draw draw = context("a golden lion statue", 12, { palette, false });
    EXPECT_EQ(draw.kind, Kind::lionStatue);
    EXPECT_EQ(draw.seed, 12);
    EXPECT_EQ(draw.pal.wood, palette.wood);
    ASSERT_TRUE(draw.req);
    EXPECT_EQ(draw.req->noun, "lion");
    EXPECT_EQ(draw.rng.state, startState(12, Kind::lionStatue));
    EXPECT_FALSE(draw.statueMode);

    // An empty phrase still carries a request, with the stand-by noun "thing". With seed 0 and no
    // kind, nothing is added to the constant.
    Draw none = context("", 0, { palette, false });
    EXPECT_EQ(none.kind, std::nullopt);
    ASSERT_TRUE(none.req);
    EXPECT_EQ(none.req->noun, "thing");
    EXPECT_EQ(none.rng.state, golden);
}

TEST(PropLibraryArt, KindDoorHasNoRequest)
{
    Draw draw = context(Kind::lion, 5, PaintContext {});
    EXPECT_EQ(draw.kind, Kind::lion);
    EXPECT_EQ(draw.req, std::nullopt);
    // A phrase that resolves to the lion starts from the same state as the kind itself, so both
    // doors share one random sequence.
    EXPECT_EQ(draw.rng.state, context("lion", 5, PaintContext {}).rng.state);
}

TEST(PropLibraryArt, SameInputsGiveTheSamePicture)
{
    PropArt first = art(Kind::torch, 3, PaintContext {});
    PropArt second = art(Kind::torch, 3, PaintContext {});
    // The dereferenced canvases are compared by content, the pointers below by identity: equal
    // pictures, but a separate canvas for each call.
    EXPECT_EQ(*first.canvas, *second.canvas);
    EXPECT_NE(first.canvas, second.canvas);
    EXPECT_EQ(first.footX, second.footX);
    EXPECT_EQ(first.footY, second.footY);
    EXPECT_EQ(*art("a well", 9, PaintContext {}).canvas, *art("a well", 9, PaintContext {}).canvas);
}

TEST(PropLibraryArt, PhraseOutsideTheCatalogIsDrawnByTheFallback)
{
    PropArt drawn = art("zzzzzz", 1, PaintContext {});
    ASSERT_TRUE(drawn.canvas);
    EXPECT_GT(drawn.canvas->width(), 0);
    EXPECT_GT(drawn.canvas->height(), 0);
}

}
}
