#include "core/SideView/PlaceholderAvatar.h"

#include <gtest/gtest.h>

namespace dioravel {
namespace {

struct Bounds {
    int top = 1000, bottom = -1, left = 1000, right = -1;
    friend bool operator==(const Bounds&, const Bounds&) = default;
};

// Opaque extent in rows and columns from the top-left.
Bounds bounds(const Image& image)
{
    Bounds b;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (image.pixel(x, y)[3] == 0)
                continue;
            b.top = std::min(b.top, y);
            b.bottom = std::max(b.bottom, y);
            b.left = std::min(b.left, x);
            b.right = std::max(b.right, x);
        }
    }
    return b;
}

TEST(PlaceholderAvatar, FrameCountsAndSizes)
{
    for (auto anim : allAvatarAnims) {
        auto frames = PlaceholderAvatar::frames(anim);
        EXPECT_EQ(int(frames.size()), PlaceholderAvatar::frameCount(anim)) << name(anim);
        for (const auto& frame : frames) {
            EXPECT_EQ(frame.width, 64);
            EXPECT_EQ(frame.height, 80);
        }
    }
}

TEST(PlaceholderAvatar, StandingFrameExtents)
{
    auto idle = PlaceholderAvatar::frames(AvatarAnim::idle);
    EXPECT_EQ(bounds(idle[0]), (Bounds { 33, 75, 17, 42 }));
    // The second idle frame: body one pixel lower, legs one pixel shorter, feet where they were.
    EXPECT_EQ(bounds(idle[1]), (Bounds { 34, 75, 17, 42 }));
    for (int x = 17; x < 64; ++x)
        EXPECT_EQ(idle[1].pixel(x, 40)[0], idle[0].pixel(x, 39)[0]) << x;
}

TEST(PlaceholderAvatar, GaitTables)
{
    using Row = std::array<int, 5>;
    auto rows = [](AvatarAnim anim) {
        std::vector<Row> result;
        for (const auto& p : PlaceholderAvatar::poses(anim))
            result.push_back({ p.backX, p.backLift, p.frontX, p.frontLift, p.bob });
        return result;
    };
    EXPECT_EQ(rows(AvatarAnim::walk), (std::vector<Row> { { 24, 0, 36, 0, 0 }, { 26, 1, 34, 0, 0 }, { 30, 2, 30, 0, 1 }, { 34, 1, 26, 0, 0 }, { 36, 0, 24, 0, 0 }, { 34, 0, 26, 1, 0 }, { 30, 0, 30, 2, 1 }, { 26, 0, 34, 1, 0 } }));
    EXPECT_EQ(rows(AvatarAnim::run), (std::vector<Row> { { 21, 0, 39, 0, 0 }, { 24, 3, 36, 0, 0 }, { 30, 4, 30, 0, 2 }, { 36, 3, 24, 0, 0 }, { 39, 0, 21, 0, 0 }, { 36, 0, 24, 3, 0 }, { 30, 0, 30, 4, 2 }, { 24, 0, 36, 3, 0 } }));
    for (const auto& pose : PlaceholderAvatar::poses(AvatarAnim::run))
        EXPECT_EQ(pose.lean, 2);
}

TEST(PlaceholderAvatar, ClimbArmsReachAboveTheTorso)
{
    auto climb = PlaceholderAvatar::frames(AvatarAnim::climb)[0];
    // Torso top at y 33; lean 3 puts the back arm's outline at x 25...28 and the front arm's at
    // x 37...40, where it is drawn over the head.
    auto pixel = [&](int x, int y) { return climb.pixel(x, 79 - y); };
    EXPECT_NE(pixel(25, 33 + 9)[3], 0);
    EXPECT_EQ(pixel(25, 33 + 10)[3], 0);
    EXPECT_EQ(pixel(37, 33 + 1)[0], 42); // outline
    EXPECT_EQ(pixel(37, 33 + 2)[0], 240); // the head's body colour
}

TEST(PlaceholderAvatar, SitFrameRestsOnTheGround)
{
    auto sit = PlaceholderAvatar::sitFrame();
    auto b = bounds(sit);
    EXPECT_EQ(b.bottom, 75);
    EXPECT_EQ(b.right, 47); // the stretched legs
    EXPECT_EQ(b.top, 40);
}

}
}
