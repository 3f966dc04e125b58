#include "core/HalfWorld/Library/CustomPropHook.h"
#include "core/HalfWorld/Library/CustomPropStore.h"
#include "core/HalfWorld/Scene/HalfWorldScene.h"
#include "core/HalfWorld/Scene/ScenePlugins.h"
#include "platform/runloop/MainQueue.h"
#include "tests/core/HalfWorld/Scene/PlainTheme.h"
#include "tests/support/TempFolderEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace dioravel {
namespace {

const auto* const worldsEnvironment = ::testing::AddGlobalTestEnvironment(new test::TempFolderEnvironment("HAVRELLE_WORLDS2D"));

constexpr double shadowLayerZ = -5001;

// One drawn custom prop, as the placers hand it out before its drawing exists.
class OneCustomProp final : public ScenePlugin {
public:
    explicit OneCustomProp(PropArt art) : m_art(std::move(art)) { }
    bool serves(const WorldSpec&) const override { return true; }
    std::vector<PlacedItem> items(const WorldMap&) const override { return { { m_art, 120, 100 } }; }

private:
    PropArt m_art;
};

PropArt painted(int w, int h)
{
    auto canvas = std::make_shared<Canvas>(w, h);
    canvas->rect(0, 0, w, h, { 90, 140, 200, 255 });
    return PropArt(canvas, w / 2, h - 1, { 0, 0, 5, 2 }, { 4, 2 });
}

struct SceneCustomProps : ::testing::Test {
    std::vector<CustomPropHook::Partial> partials;
    std::vector<CustomPropHook::Finish> finishes;

    void SetUp() override
    {
        CustomPropHook::setDraw([this](CustomPropHook::Job, CustomPropHook::Partial partial, CustomPropHook::Finish finish) {
            partials.push_back(std::move(partial));
            finishes.push_back(std::move(finish));
        });
    }
    void TearDown() override
    {
        ScenePlugins::install({});
        CustomPropHook::setDraw({});
    }

    // A lit scene showing the prop; its sprite is the one with the placeholder's size.
    std::unique_ptr<HalfWorldScene> scene(const std::string& name, std::shared_ptr<SpriteNode>& sprite)
    {
        LayoutPlan::CustomProp prop { name, "", 0, 0, "medium", {} };
        Theme theme = test::plainTheme();
        PropArt interim = CustomPropStore::Store::shared().art(prop, "scene-test", theme.spec.palette, false);
        ScenePlugins::install({ std::make_shared<OneCustomProp>(interim) });
        auto map = std::make_shared<WorldMap>(theme, 16, 20, 16);
        map->spawn = { 40, 40 };
        auto made = std::make_unique<HalfWorldScene>(Size { 160, 120 }, theme, map);
        made->avatar().presetCharacters = std::vector<Hero> { Hero::wanderer() };
        made->didMove();
        const auto& sprites = made->props().sprites();
        auto found = std::ranges::find_if(sprites, [&](const auto& s) { return s->size.width == interim.canvas->width() && s->size.height == interim.canvas->height(); });
        EXPECT_NE(found, sprites.end());
        sprite = found != sprites.end() ? *found : nullptr;
        MainQueue::shared().drain(); // the drawing job starts
        return made;
    }

    static const Node* shadows(const HalfWorldScene& scene)
    {
        auto found = std::ranges::find_if(scene.children(), [](const auto& child) { return child->zPosition == shadowLayerZ; });
        return found != scene.children().end() ? found->get() : nullptr;
    }
};

TEST_F(SceneCustomProps, BetterArtReplacesThePlaceholder)
{
    std::shared_ptr<SpriteNode> sprite;
    auto shown = scene("Sea Lantern", sprite);
    ASSERT_TRUE(sprite);
    ASSERT_EQ(finishes.size(), 1u);
    ASSERT_TRUE(shadows(*shown));
    EXPECT_FALSE(shadows(*shown)->hasAction("rebake"));

    partials[0](painted(14, 20));
    MainQueue::shared().drain();
    EXPECT_EQ(sprite->size, (Size { 14, 20 }));
    EXPECT_EQ(sprite->alpha, 1); // a partial drawing is not faded in
    EXPECT_TRUE(shadows(*shown)->hasAction("rebake"));

    finishes[0](painted(22, 30));
    MainQueue::shared().drain();
    EXPECT_EQ(sprite->size, (Size { 22, 30 }));
    EXPECT_EQ(sprite->alpha, 0); // fading in
    EXPECT_DOUBLE_EQ(sprite->anchorPoint.x, 11.0 / 22);
}

TEST_F(SceneCustomProps, AGoneSceneHearsNothing)
{
    std::shared_ptr<SpriteNode> sprite;
    auto shown = scene("Moon Bell", sprite);
    ASSERT_EQ(finishes.size(), 1u);
    shown.reset();
    finishes[0](painted(9, 9));
    MainQueue::shared().drain();
    EXPECT_TRUE(CustomPropStore::Store::shared().ready("scene-test|moon-bell"));
}

}
}
