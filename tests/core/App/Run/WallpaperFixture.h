#pragma once

#include "core/App/Run/AppDelegate.h"
#include "core/App/Scenes/SceneRule.h"
#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/display/headless/HeadlessScreens.h"
#include "platform/display/headless/HeadlessWindow.h"
#include "platform/files/Defaults.h"
#include "platform/runloop/MainQueue.h"
#include "platform/runloop/VirtualClock.h"
#include "platform/stage/SpriteNode.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace dioravel::testing {

inline std::vector<Screen> headlessScreens(std::string_view text)
{
    auto screens = HeadlessScreens::parse(text);
    EXPECT_TRUE(screens.ok());
    return screens.ok() ? *screens : std::vector<Screen> {};
}

// A sprite of one colour standing on the scene's bottom edge, as tall as the scene.
inline std::shared_ptr<SpriteNode> column(Color color, double x, double width, double height)
{
    auto sprite = std::make_shared<SpriteNode>(color, Size { width, height });
    sprite->setAnchorPoint({ 0, 0 });
    sprite->setPosition({ x, 0 });
    return sprite;
}

// Builds the content of a plain scene of the view's size, in points.
using SceneContent = std::function<void(Scene&)>;

// Stands in for the side-view scene: a plain scene of the view's size drawn at the backing scale.
inline SceneRule::SideViewMaker plainScenes(SceneContent content, int* made = nullptr)
{
    return [content = std::move(content), made](const Screen&, Size viewSize, const WorldPlanes&, const AvatarSet&,
               bool) {
        auto scene = std::make_shared<Scene>(viewSize);
        scene->backgroundColor = { 0, 0, 1, 1 };
        if (content)
            content(*scene);
        if (made)
            ++*made;
        return ReadyScene { scene, 0, {}, nullptr };
    };
}

// A delegate on headless screens of 32 x 20 and 16 x 10 points, a virtual clock and a defaults
// file of its own; no later part is wired in until a test does it.
class WallpaperTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        delegate.reset();
        WallpaperWindow::userPaused = false;
    }

    AppDelegate& launch()
    {
        delegate.reset();
        delegate = std::make_unique<AppDelegate>(display, queue, defaults, options, services,
            plainScenes(content, &scenesMade));
        delegate->applicationDidFinishLaunching();
        return *delegate;
    }

    HeadlessWindow& headless(std::size_t index)
    {
        return dynamic_cast<HeadlessWindow&>(delegate->windows().at(index)->window());
    }

    test::TempFolder folder;
    Defaults defaults { folder / "defaults.json" };
    VirtualClock clock;
    MainQueue queue { clock };
    HeadlessDisplay display { queue, headlessScreens("32x20@1,16x10@2") };
    test::CapturedLog log;
    LaunchOptions options;
    DelegateServices services;
    SceneContent content;
    int scenesMade = 0;
    std::unique_ptr<AppDelegate> delegate;
};

}
