#include "core/App/Scenes/LakeScenes.h"
#include "core/Lake/LakeScene.h"
#include "core/World/AvatarSet.h"
#include "platform/display/Screen.h"
#include "platform/files/Defaults.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace dioravel::testing {
namespace {

// With "wallpaperWorld" naming the lake, every screen gets a lake scene of its own size that
// knows its screen's frame, presented at the screen's scale.
TEST(LakeScenes, TheChosenLakeFillsEachScreen)
{
    test::TempFolder folder;
    Defaults defaults(folder / "defaults.json");
    defaults.setString("wallpaperWorld", "lake");
    test::CapturedLog log;
    SceneRule rule(
        defaults, [](const Screen&, Size, const WorldPlanes&, const AvatarSet&, bool) { return ReadyScene {}; }, {},
        false, LakeScenes::maker(defaults));
    const Screen screen { { 1440, 0, 1280, 800 }, { 1440, 0, 1280, 800 }, 2, "right" };
    ReadyScene made = rule.make(screen, { 1280, 800 }, WorldPlanes {}, AvatarSet {}, false);
    auto* lake = dynamic_cast<LakeScene*>(made.scene.get());
    ASSERT_NE(lake, nullptr);
    EXPECT_EQ(lake->hostScreenFrame, screen.frame);
    EXPECT_EQ(lake->size, (Size { 1280, 800 }));
    EXPECT_EQ(made.zoom, 2);
    EXPECT_EQ(made.label, "lake");
}

}
}
