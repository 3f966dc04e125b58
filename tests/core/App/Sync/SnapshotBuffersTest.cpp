#include "core/App/Sync/SnapshotBuffers.h"

#include <gtest/gtest.h>

namespace dioravel::testing {
namespace {

using Sizes = std::vector<std::size_t>;

// A write goes ahead only when every view's art has a buffer at once: a buffer counts for one
// view, and a large one must not be spent on a small view that a smaller one would hold.
TEST(SnapshotBuffers, EveryViewNeedsABufferOfItsOwn)
{
    struct Case {
        Sizes free;
        Sizes wanted;
        Sizes lacking;
    };
    const Case cases[] = {
        { {}, {}, {} },
        { {}, { 100 }, { 100 } },
        { { 100 }, { 100 }, {} },
        { { 99 }, { 100 }, { 100 } },
        { { 100 }, { 40, 40 }, { 40 } },
        { { 400, 100 }, { 100, 400 }, {} },
        { { 100, 400 }, { 50, 300 }, {} },
        { { 400 }, { 50, 300 }, { 50 } },
    };
    for (const Case& c : cases) {
        SnapshotBuffers buffers;
        for (std::size_t bytes : c.free) {
            buffers.expect();
            buffers.make(bytes);
        }
        EXPECT_FALSE(buffers.expecting());
        EXPECT_EQ(buffers.lacking(c.wanted), c.lacking) << ::testing::PrintToString(c.free) << " for "
                                                        << ::testing::PrintToString(c.wanted);
    }
}

TEST(SnapshotBuffers, TakesTheSmallestThatHoldsAndGetsItBack)
{
    SnapshotBuffers buffers;
    buffers.expect();
    buffers.expect();
    buffers.make(400);
    EXPECT_TRUE(buffers.expecting());
    buffers.make(100);
    EXPECT_FALSE(buffers.expecting());

    std::vector<std::uint8_t> small = buffers.take(60);
    EXPECT_EQ(small.capacity(), 100u);
    EXPECT_TRUE(small.empty());
    EXPECT_EQ(buffers.take(500).capacity(), 0u);
    EXPECT_EQ(buffers.lacking({ 60 }), Sizes {});
    EXPECT_EQ(buffers.lacking({ 60, 60 }), Sizes { 60 });
    small.assign(100, 7);
    buffers.give(std::move(small));
    EXPECT_EQ(buffers.lacking({ 60, 60 }), Sizes {});
    std::vector<std::uint8_t> again = buffers.take(100);
    EXPECT_EQ(again.capacity(), 100u);
    EXPECT_TRUE(again.empty());
}

}
}
