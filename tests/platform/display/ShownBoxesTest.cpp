#include "platform/display/ShownBoxes.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace dioravel;

TEST(ShownBoxes, NearBoxesGoAsOneAndFarOnesApart)
{
    struct Case {
        const char* what;
        std::vector<PixelBox> changed;
        std::vector<PixelBox> shown;
    };
    const Case cases[] = {
        { "a gap of a few pixels", { { 0, 0, 4, 4 }, { 8, 0, 12, 4 } }, { { 0, 0, 12, 4 } } },
        { "across the view", { { 0, 0, 4, 4 }, { 200, 200, 204, 204 } }, { { 0, 0, 4, 4 }, { 200, 200, 204, 204 } } },
        { "adding just the slack", { { 0, 0, 32, 32 }, { 0, 64, 32, 96 } }, { { 0, 0, 32, 96 } } },
        { "adding a row more", { { 0, 0, 32, 32 }, { 0, 65, 32, 97 } }, { { 0, 0, 32, 32 }, { 0, 65, 32, 97 } } },
        // Held pixels count: a third box inside the two's bounds adds nothing.
        { "filling in", { { 0, 0, 32, 16 }, { 0, 16, 8, 32 }, { 8, 16, 32, 32 } }, { { 0, 0, 32, 32 } } },
        // Each of the two first would take the third: it joins the one it fills the gap to.
        { "the box that adds least", { { 0, 0, 40, 40 }, { 80, 0, 120, 40 }, { 40, 0, 78, 40 } }, { { 0, 0, 78, 40 }, { 80, 0, 120, 40 } } },
        { "empty boxes", { { 5, 5, 5, 9 }, { 0, 0, 4, 4 }, { 3, 9, 1, 12 } }, { { 0, 0, 4, 4 } } },
    };
    ShownBoxes shown;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto merged = shown.merge(c.changed);
        EXPECT_EQ(std::vector<PixelBox>(merged.begin(), merged.end()), c.shown);
    }
}

// Scattered small boxes, as moving specks make them: every changed pixel is shown, and no box
// shown holds more pixels that did not change than the slack of each merge it took.
TEST(ShownBoxes, EveryChangedPixelIsShown)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> place(0, 255);
    std::uniform_int_distribution<int> side(1, 12);
    ShownBoxes shown;
    for (int frame = 0; frame < 50; ++frame) {
        Damage damage;
        damage.reset(268, 268);
        for (int k = 0; k < 40; ++k) {
            int left = place(random), top = place(random);
            damage.add({ left, top, left + side(random), top + side(random) });
        }
        auto changed = damage.boxes();
        std::vector<std::uint8_t> marked(268 * 268);
        for (const PixelBox& box : changed) {
            for (int y = box.top; y < box.bottom; ++y)
                for (int x = box.left; x < box.right; ++x)
                    marked[std::size_t(y * 268 + x)] = 1;
        }
        auto merged = shown.merge(changed);
        EXPECT_LE(merged.size(), changed.size());
        std::vector<std::uint8_t> covered(268 * 268);
        for (const PixelBox& box : merged) {
            long long unchanged = 0;
            for (int y = box.top; y < box.bottom; ++y) {
                for (int x = box.left; x < box.right; ++x) {
                    covered[std::size_t(y * 268 + x)] = 1;
                    unchanged += marked[std::size_t(y * 268 + x)] == 0;
                }
            }
            long long held = 0;
            for (const PixelBox& one : changed)
                held += box.intersected(one) == one;
            EXPECT_LE(unchanged, ShownBoxes::slack * std::max(0LL, held - 1));
        }
        for (std::size_t i = 0; i < marked.size(); ++i)
            ASSERT_TRUE(!marked[i] || covered[i]) << "frame " << frame << ", pixel " << i;
    }
}
