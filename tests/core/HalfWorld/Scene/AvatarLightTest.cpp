#include "core/HalfWorld/Scene/AvatarLight.h"

#include <gtest/gtest.h>

namespace dioravel {
namespace {

// The fox's orange fur under a world's light, as the sprite's tint blends it.
double furBrightness(const Tint& tint)
{
    const double fur[3] = { 0.9, 0.47, 0.16 };
    const double light[3] = { tint.r, tint.g, tint.b };
    double sum = 0;
    for (int k = 0; k < 3; ++k)
        sum += fur[k] + (light[k] - fur[k]) * tint.f;
    return sum / (fur[0] + fur[1] + fur[2]);
}

// A world of its own night or dusk darkens its avatar as it darkens its ground; daylight worlds
// leave it as drawn.
TEST(AvatarLight, TheWorldsOwnTimeOfDayLightsTheAvatar)
{
    struct Case {
        LightKind mood;
        double atMost; // of the fur's brightness as drawn
        double atLeast;
    };
    const Case cases[] = {
        { LightKind::day, 1, 1 },
        { LightKind::snow, 1, 1 },
        { LightKind::arid, 1, 1 },
        { LightKind::tropical, 1, 1 },
        { LightKind::night, 0.85, 0.7 },
        { LightKind::dusk, 0.97, 0.85 },
        { LightKind::dawn, 0.97, 0.85 },
        { LightKind::gloom, 0.99, 0.9 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mood));
        const double brightness = furBrightness(avatarLight(c.mood));
        EXPECT_LE(brightness, c.atMost + 1e-9);
        EXPECT_GE(brightness, c.atLeast - 1e-9);
    }
    const Tint night = avatarLight(LightKind::night);
    EXPECT_GT(night.b, night.r) << "night light is blue";
    const Tint dusk = avatarLight(LightKind::dusk);
    EXPECT_GT(dusk.r, dusk.b) << "dusk light is warm";
}

}
}
