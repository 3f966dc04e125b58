#include "core/HalfWorld/Scene/WorldProps.h"
#include "core/HalfWorld/Foundation/PaintContext.h"
#include "core/HalfWorld/Foundation/Theme.h"
#include "core/HalfWorld/Judgement/WorldPaintContext.h"
#include "core/HalfWorld/MapGen/WorldMap.h"
#include "core/HalfWorld/Placement/PropPlacer.h"
#include "core/HalfWorld/Scene/HalfWorldScene.h"

#include <gtest/gtest.h>

namespace dioravel::testing {
namespace {

// A generated world built outside the program, where nothing was installed, stands furnished: its
// placed props first and in order, then their set dressing and the foreground architecture; and
// the scene of that world shows every one of them.
TEST(WorldProps, AGeneratedWorldBuiltOutsideTheProgramGetsItsProps)
{
    WorldSpec spec;
    spec.id = "outside";
    spec.layout = WorldSpec::Layout::generated;
    spec.seed = 7;
    spec.treeCount = 12;
    spec.streets = true;
    spec.features = std::vector<WorldSpec::Feature> { { WorldSpec::Feature::Kind::cottage, 6 } };
    const Theme theme { spec };
    const WorldPaintContext drawing = WorldPaintContext::of(theme.spec);
    auto map = std::make_shared<const WorldMap>(theme);

    const std::vector<PlacedItem> placed = PropPlacer::place(*map, drawing);
    ASSERT_FALSE(placed.empty());
    const std::vector<PlacedItem> items = WorldProps::of(*map, {}, drawing);
    ASSERT_GT(items.size(), placed.size()) << "dressing adds props beside the placed ones";
    for (std::size_t i = 0; i < placed.size(); ++i) {
        EXPECT_EQ(items[i].x, placed[i].x) << i;
        EXPECT_EQ(items[i].y, placed[i].y) << i;
        EXPECT_EQ(*items[i].art.canvas, *placed[i].art.canvas) << i;
    }

    HalfWorldScene scene({ 320, 200 }, theme, map);
    scene.didMove();
    EXPECT_EQ(scene.props().sprites().size(), items.size());
}

}
}
