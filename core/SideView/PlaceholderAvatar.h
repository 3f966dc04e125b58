#pragma once

#include "core/World/AvatarAnim.h"
#include "platform/image/Image.h"

#include <optional>
#include <utility>
#include <vector>

namespace dioravel {

class ArtPainter;

// The avatar drawn in code when no avatar folder is given: a small orange creature facing east,
// in 64 x 80 frames standing on the line y = 4 (feet point (32, 76) from the top-left).
namespace PlaceholderAvatar {

inline constexpr int cellWidth = 64;
inline constexpr int cellHeight = 80;
inline constexpr int feetX = 32;
inline constexpr int feetY = 76;

struct Pose {
    int backX = 0;
    int backLift = 0;
    int frontX = 0;
    int frontLift = 0;
    int bob = 0;
    int lean = 0;
    int squash = 0;
    std::optional<std::pair<int, int>> arms; // how far the back and front arm reach above the torso

    friend bool operator==(const Pose&, const Pose&) = default;
};

constexpr int frameCount(AvatarAnim anim)
{
    constexpr std::array<int, 6> counts { 2, 8, 8, 1, 4, 4 };
    return counts[std::size_t(anim)];
}

// The poses of an animation's frames; sit has none (its frame is sitFrame()).
std::vector<Pose> poses(AvatarAnim anim);
std::vector<Image> frames(AvatarAnim anim);
Image draw(const Pose& pose);
// Tail, torso, arms, head and eye, with the torso's bottom edge at `bottom`.
void drawTorso(ArtPainter& painter, int bottom, int lean, int squash, std::optional<std::pair<int, int>> arms);
Image sitFrame();

}

}
