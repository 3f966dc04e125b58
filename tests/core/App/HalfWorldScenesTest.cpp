#include "core/App/HalfWorldScenes.h"
#include "core/HalfWorld/Foundation/Theme.h"
#include "core/HalfWorld/MapGen/WorldMap.h"
#include "core/HalfWorld/Scene/SceneNeighbours.h"

#include <gtest/gtest.h>

namespace dioravel::testing {
namespace {

// The program hands the scene its neighbours once; a generated world then stands furnished, and
// its set dressing keeps the placed props first and in order.
TEST(HalfWorldScenes, GeneratedWorldsGetTheirPropsAndDressingOnceInstalled)
{
    HalfWorldScenes::installNeighbours();
    const SceneNeighbours& neighbours = SceneNeighbours::shared();
    ASSERT_TRUE(neighbours.placeProps);
    ASSERT_TRUE(neighbours.dress);
    ASSERT_TRUE(neighbours.placeVillageProps);

    WorldSpec spec;
    spec.id = "wired";
    spec.layout = WorldSpec::Layout::generated;
    spec.seed = 7;
    spec.treeCount = 12;
    spec.features = std::vector<WorldSpec::Feature> { { WorldSpec::Feature::Kind::cottage, 6 } };
    ThemeSwitch drawing(Theme { spec });
    const WorldMap map(Theme::current);
    std::vector<PlacedItem> placed = neighbours.placeProps(map);
    ASSERT_FALSE(placed.empty());

    std::vector<PlacedItem> dressed = neighbours.dress(placed, map);
    ASSERT_GE(dressed.size(), placed.size());
    for (std::size_t i = 0; i < placed.size(); ++i) {
        EXPECT_EQ(dressed[i].x, placed[i].x) << i;
        EXPECT_EQ(dressed[i].y, placed[i].y) << i;
        EXPECT_EQ(dressed[i].art.canvas, placed[i].art.canvas) << i;
    }
}

}
}
