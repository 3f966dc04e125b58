#include "platform/base/LargeBuffers.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <memory>
#include <vector>

using namespace dioravel;

// A large buffer freed, then two more made with small blocks after each (as a frame's work
// leaves them) and the first of them freed: the heap keeps none of their bytes as free space,
// which the system would not get back while the small blocks live.
TEST(LargeBuffers, FreedLargeBuffersLeaveNoFreeSpaceInTheHeap)
{
    if (!LargeBuffers::mapApart())
        GTEST_SKIP() << "this allocator takes no such setting";
    constexpr std::size_t large = 8 << 20;
    std::make_unique<char[]>(large).reset();
    std::size_t freeBefore = mallinfo2().fordblks;
    std::vector<std::unique_ptr<char[]>> kept;
    auto first = std::make_unique<char[]>(large);
    kept.push_back(std::make_unique<char[]>(64));
    auto second = std::make_unique<char[]>(large);
    kept.push_back(std::make_unique<char[]>(64));
    first.reset();
    EXPECT_LT(mallinfo2().fordblks, freeBefore + LargeBuffers::mappedFrom);
}
