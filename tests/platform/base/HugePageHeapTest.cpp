#include "platform/base/HugePageHeap.h"

#include <gtest/gtest.h>

using namespace dioravel;

// The heap is asked onto huge pages unless the tunables already say whether it is; the others
// stay as they were.
TEST(HugePageHeap, AddsTheHeapToTheTunablesUnlessTheySayAlready)
{
    struct Case {
        const char* given;
        const char* expected;
    } cases[] = {
        { nullptr, "glibc.malloc.hugetlb=1" },
        { "", "glibc.malloc.hugetlb=1" },
        { "glibc.malloc.check=3", "glibc.malloc.check=3:glibc.malloc.hugetlb=1" },
        { "glibc.malloc.hugetlb=0", "glibc.malloc.hugetlb=0" },
        { "glibc.malloc.check=3:glibc.malloc.hugetlb=2", "glibc.malloc.check=3:glibc.malloc.hugetlb=2" },
        { "glibc.malloc.hugetlbx=1", "glibc.malloc.hugetlbx=1:glibc.malloc.hugetlb=1" },
        { "x.glibc.malloc.hugetlb=0", "x.glibc.malloc.hugetlb=0:glibc.malloc.hugetlb=1" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(HugePageHeap::tunables(c.given), c.expected) << (c.given ? c.given : "unset");
}
