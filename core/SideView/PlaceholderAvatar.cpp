/*
 * Builds the avatar's frames from filled rectangles. poses() gives an animation as a list of leg,
 * body and arm offsets, worked out by gaitPoses() for walking and running and written out for the
 * others; frames() passes each one to draw(). Sitting bypasses this path through sitFrame(), which
 * shares drawTorso() with draw(). Rows count upward from the cell's bottom edge, so a greater y is
 * higher.
 */
#include "core/SideView/PlaceholderAvatar.h"

#include "core/SideView/ArtPainter.h"

#include <cmath>
#include <numbers>

namespace dioravel::PlaceholderAvatar {

namespace {

constexpr RGBA outline { 42, 30, 26, 255 };
constexpr RGBA shade { 184, 106, 36, 255 };
constexpr RGBA body { 240, 160, 64, 255 };
constexpr RGBA glint { 255, 255, 255, 255 };

struct Gait {
    double stride;
    double lift;
    int bob;
    int lean;
};

constexpr Gait walkGait { 6, 2, 1, 0 };
constexpr Gait runGait { 9, 4, 2, 2 };

std::vector<Pose> gaitPoses(const Gait& gait)
{
    std::vector<Pose> result;
    // Eight equal steps of one turn: the cosine spreads the legs about column 30 and the sine
    // lifts them. For the walk, step 0 puts them at 24 and 36; at step 2 both are at 30 with the
    // back one lifted by 2. The lifted leg is the one moving forward.
    for (int i = 0; i < 8; ++i) {
        double a = 2 * std::numbers::pi * i / 8;
        int g = int(std::round(gait.stride * std::cos(a)));
        double s = std::sin(a);
        Pose pose;
        pose.backX = 30 - g;
        pose.frontX = 30 + g;
        pose.backLift = s > 0 ? int(std::round(gait.lift * s)) : 0;
        pose.frontLift = s < 0 ? int(std::round(-gait.lift * s)) : 0;
        // True at steps 2 and 6 alone, where the legs pass each other.
        pose.bob = std::abs(std::cos(a)) < 0.5 ? gait.bob : 0;
        pose.lean = gait.lean;
        result.push_back(pose);
    }
    return result;
}

void drawLeg(ArtPainter& painter, int x, int lift, int bottom, RGBA inside)
{
    // The leg's top row is row bottom, which the torso, painted later, covers.
    painter.fill(x, lift + 4, 4, bottom - lift - 3, outline);
    painter.fill(x + 1, lift + 5, 2, bottom - lift - 4, inside);
    painter.fill(x + 4, lift + 4, 1, 2, outline);
}

// Rows of a filled disc: for every dy within the radius, the widest k with k * k + dy * dy <= limit.
void drawDisc(ArtPainter& painter, int cx, int cy, int reach, int limit, RGBA colour)
{
    // A limit above reach * reach widens the end rows: with reach 7 and limit 56, row 7 gets k = 2
    // (4 + 49 = 53), so five pixels.
    for (int dy = -reach; dy <= reach; ++dy) {
        int k = 0;
        while ((k + 1) * (k + 1) + dy * dy <= limit)
            ++k;
        painter.fill(cx - k, cy + dy, 2 * k + 1, 1, colour);
    }
}

void drawArm(ArtPainter& painter, int x, int top, int reach, RGBA inside)
{
    painter.fill(x, top - 4, 4, reach + 4, outline);
    painter.fill(x + 1, top - 3, 2, reach + 2, inside);
}

}

std::vector<Pose> poses(AvatarAnim anim)
{
    using Arms = std::optional<std::pair<int, int>>;
    auto pose = [](int backX, int backLift, int frontX, int frontLift, int bob, int lean = 0, int squash = 0, Arms arms = {}) {
        return Pose { backX, backLift, frontX, frontLift, bob, lean, squash, arms };
    };
    switch (anim) {
    case AvatarAnim::idle:
        return { pose(26, 0, 34, 0, 0), pose(26, 0, 34, 0, -1) };
    case AvatarAnim::walk:
        return gaitPoses(walkGait);
    case AvatarAnim::run:
        return gaitPoses(runGait);
    case AvatarAnim::sit:
        return {};
    case AvatarAnim::jump:
        return { pose(26, 0, 34, 0, -3, 0, 3), pose(27, 5, 33, 5, 3, 0, -2), pose(26, 3, 34, 4, 2, 1), pose(25, 0, 35, 0, -2, 0, 2) };
    case AvatarAnim::climb:
        return { pose(25, 0, 35, 3, 0, 3, 0, std::pair { 10, 2 }), pose(28, 0, 32, 0, 1, 3, 0, std::pair { 6, 6 }),
            pose(35, 3, 25, 0, 0, 3, 0, std::pair { 2, 10 }), pose(32, 0, 28, 0, 1, 3, 0, std::pair { 6, 6 }) };
    }
    return {};
}

std::vector<Image> frames(AvatarAnim anim)
{
    if (anim == AvatarAnim::sit)
        return { sitFrame() };
    std::vector<Image> result;
    for (const auto& pose : poses(anim))
        result.push_back(draw(pose));
    return result;
}

Image draw(const Pose& pose)
{
    ArtPainter painter(cellWidth, cellHeight);
    // bob moves the body only: the feet stay at row lift + 4 and the legs stretch or shorten to
    // meet it.
    int bottom = pose.bob + 11;
    drawLeg(painter, pose.backX, pose.backLift, bottom, shade);
    drawLeg(painter, pose.frontX, pose.frontLift, bottom, body);
    drawTorso(painter, bottom, pose.lean, pose.squash, pose.arms);
    return std::move(painter).image();
}

void drawTorso(ArtPainter& painter, int bottom, int lean, int squash, std::optional<std::pair<int, int>> arms)
{
    // Squash trades height for width, keeping their sum at 44: 3 gives 25 by 19 and moves x from
    // 21 to 20, so the body stays roughly centred.
    int w = 22 + squash;
    int t = 22 - squash;
    int x = lean / 2 - squash / 2 + 21;
    int top = bottom + t;

    painter.fill(x - 4, bottom + t / 2 + 1, 4, 3, outline);
    painter.fill(x - 3, bottom + t / 2 + 2, 3, 1, shade);

    painter.fill(x, bottom, w, t, outline);
    painter.fill(x + 1, bottom + 1, w - 2, t - 2, body);
    painter.fill(x + 1, bottom + 1, w - 2, 3, shade);

    if (arms)
        drawArm(painter, x + 3, top, arms->first, shade);

    // The head takes the whole lean and the torso half, so a lean of 2 shifts them by 2 and 1.
    int cx = lean + 35;
    int cy = top + 6;
    drawDisc(painter, cx, cy, 7, 56, outline);
    drawDisc(painter, cx, cy, 6, 42, body);
    painter.fill(lean + 38, cy + 1, 2, 2, outline);
    painter.fill(lean + 39, cy + 2, 1, 1, glint);

    // Painted after the head so that the front arm lies over it.
    if (arms)
        drawArm(painter, x + w - 7, top, arms->second, body);
}

Image sitFrame()
{
    ArtPainter painter(cellWidth, cellHeight);
    drawTorso(painter, 4, 0, 0, std::nullopt);
    painter.fill(40, 4, 8, 4, outline);
    painter.fill(41, 5, 6, 2, body);
    return std::move(painter).image();
}

}
