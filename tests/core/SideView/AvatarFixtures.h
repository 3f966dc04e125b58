#pragma once

#include "core/SideView/Avatar.h"
#include "core/SideView/AvatarSource.h"

#include <gtest/gtest.h>

#include <cmath>

namespace dioravel::test {

inline constexpr double tick = 1.0 / 60;

inline const AvatarSet& placeholderSet()
{
    static const AvatarSet set = AvatarSource::placeholder();
    return set;
}

// Puts the avatar's feet, at rest, on the highest surface under x at or below maxHeight.
inline void standAt(Avatar& avatar, double x, int maxHeight = 512)
{
    avatar.x = x;
    auto hit = avatar.ground().surfaceBelow(int(std::floor(x)), maxHeight);
    ASSERT_TRUE(hit);
    avatar.surface = hit->surface;
    avatar.y = hit->height;
    avatar.vx = 0;
}

}
