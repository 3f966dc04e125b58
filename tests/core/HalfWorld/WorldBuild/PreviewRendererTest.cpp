/*
 * Checks that the preview painter keeps a painted ground between renders and repaints it only when
 * something the ground depends on has changed. One renderer is used for a whole run of renders,
 * because its count of painted grounds is the state being watched. A second test turns a theme and
 * its placed items back into the coarse letter map of 16 rows by 24 columns.
 */
#include "core/HalfWorld/WorldBuild/PreviewRenderer.h"
#include "core/HalfWorld/Planning/Keywords.h"
#include "core/HalfWorld/Planning/WorldBuildWords.h"
#include "tests/support/SeededRandom.h"

#include <gtest/gtest.h>

using namespace dioravel;
using namespace dioravel::WorldBuild;

namespace {

WorldSpec planned()
{
    // The fixed seed gives the same spec on every call, which the image comparisons and the ground
    // count depend on.
    test::SeededRandom random(93);
    WorldSpec spec = Keywords::meadow().spec("a quiet meadow", random);
    spec.id = "preview-test";
    LayoutPlan plan;
    plan.grid.assign(16, "........................");
    // Two rows of water over the left twelve columns give the map something besides grass to read
    // back.
    plan.grid[8] = "~~~~~~~~~~~~............";
    plan.grid[9] = "~~~~~~~~~~~~............";
    spec.plan = plan;
    return spec;
}

TEST(PreviewRenderer, TheGroundIsPaintedOnlyWhenItsFieldsChange)
{
    PreviewRenderer renderer;
    WorldSpec spec = planned();
    PreviewRenderer::Picture first = renderer.render(spec, true);
    ASSERT_TRUE(first.image);
    EXPECT_EQ(first.image->width, 46 * 16);
    EXPECT_FALSE(first.items.empty());
    EXPECT_TRUE(std::ranges::is_sorted(first.items, {}, &PlacedItem::y));
    // Rendering the same spec again must give an equal picture without painting a second ground.
    EXPECT_EQ(*renderer.render(spec, true).image, *first.image);
    EXPECT_EQ(renderer.groundsPainted(), 1);

    // Trees and custom props stand on the ground and are not part of it, so the kept ground still
    // fits after both changes.
    spec.treeCount += 3; // props only
    spec.plan->customs.push_back({ "statue", "", 12, 4, "large", std::nullopt });
    renderer.render(spec, true);
    EXPECT_EQ(renderer.groundsPainted(), 1);

    // Passing false leaves the props out. The picture differs from the first one, yet it comes
    // from the same kept ground.
    PreviewRenderer::Picture bare = renderer.render(spec, false);
    EXPECT_TRUE(bare.items.empty());
    EXPECT_NE(*bare.image, *first.image);
    EXPECT_EQ(renderer.groundsPainted(), 1) << "props are never baked into the kept ground";

    struct Change {
        std::string name;
        std::function<void(WorldSpec&)> change;
    };
    // Each entry alters a single ground field and must give another key. Snow and walls are
    // switched relative to their current value, so the change is real whatever the planned spec
    // starts with.
    const Change changes[] = {
        { "grid", [](WorldSpec& s) { s.plan->grid[3] = "~~~~~~~~~~~~~~~~~~~~~~~~"; } },
        { "skeleton", [](WorldSpec& s) { s.skeleton = "lagoon"; } },
        { "palette", [](WorldSpec& s) { s.palette = Palette::arctic; } },
        { "seed", [](WorldSpec& s) { s.seed += 1; } },
        { "snow", [](WorldSpec& s) { s.snow = !s.snow; } },
        { "walls", [](WorldSpec& s) { s.walls = s.walls == WorldSpec::Walls::cliff ? WorldSpec::Walls::brick : WorldSpec::Walls::cliff; } },
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        // Works on a copy, so the changes do not pile up and each key is compared with the same
        // starting spec.
        WorldSpec changed = spec;
        c.change(changed);
        EXPECT_NE(PreviewRenderer::groundKey(changed), PreviewRenderer::groundKey(spec));
    }
    // This counts as a change only because the planned spec starts with other walls. The count
    // goes from 1 to 2, also with the props left out.
    spec.walls = WorldSpec::Walls::cliff;
    renderer.render(spec, false);
    EXPECT_EQ(renderer.groundsPainted(), 2);
}

TEST(PreviewRenderer, TheCoarseGridReadsTheMapBack)
{
    // With no items, the letters come from the ground alone: grass at the corner and water in row
    // 8.
    const Theme theme { planned() };
    std::vector<std::string> grid = PreviewRenderer::coarseGrid(theme, {});
    ASSERT_EQ(grid.size(), 16u);
    for (const std::string& row : grid)
        EXPECT_EQ(row.size(), 24u);
    EXPECT_EQ(grid[0][0], '.');
    EXPECT_EQ(grid[8][2], '~');

    // The blocker width is what varies between ordinary props here, while custom props are marked
    // by their flag, which is set after construction.
    auto art = [](int w, int h, double blocker, bool custom) {
        PropArt made(std::make_shared<Canvas>(w, h), w / 2, h - 1, { 0, 0, 1, 1 }, { blocker, 4 });
        made.isCustom = custom;
        return made;
    };
    const std::vector<PlacedItem> items {
        { art(40, 40, 30, false), 0, 0 }, // a building at the corner
        { art(10, 10, 0, true), 100000, 100000 }, // a custom prop beyond the map
        { art(10, 10, 0, false), 300, 200 }, // too small to mark
    };
    // The position far beyond the map is pulled in to the last cell, row 15 and column 23, instead
    // of being lost or written outside the grid.
    grid = PreviewRenderer::coarseGrid(theme, items);
    EXPECT_EQ(grid[0][0], 'B');
    EXPECT_EQ(grid[15][23], '*');
}

}
