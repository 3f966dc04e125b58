/*
 * Builds whole worlds from specs and checks rules that the placed props must keep, rather than a
 * fixed list of positions. The invariant test runs the procedural passes by hand in the order
 * reserve, candidates, cragLine, features, scenery, and notes list sizes in between, since the
 * position in the shared result list is what tells the passes apart. Other tests go through
 * PropPlacer::place and look at the finished list: its caps, its labelled extras and its
 * repeatability.
 */
#include "core/HalfWorld/Placement/PropPlacer.h"
#include "core/HalfWorld/Foundation/PaintContext.h"
#include "core/HalfWorld/Judgement/WorldPaintContext.h"
#include "core/HalfWorld/Placement/ProceduralRun.h"

#include "core/HalfWorld/Foundation/Theme.h"
#include "core/HalfWorld/MapGen/PlanRepair.h"
#include "core/HalfWorld/MapGen/Skeletons.h"
#include "tests/support/CapturedLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace dioravel {
namespace {

using Kind = WorldSpec::Feature::Kind;

// A spec that asks for a lot at once, so that passes compete for tiles. Its 30 cottages and 20
// lanterns exceed their limit of 14, while the other features stay below it. Without a skeleton
// the map is procedural.
WorldSpec busySpec(std::uint64_t seed, std::optional<std::string> skeleton)
{
    WorldSpec spec;
    spec.id = "placement-sweep";
    spec.layout = WorldSpec::Layout::generated;
    spec.seed = seed;
    spec.skeleton = std::move(skeleton);
    spec.terraces = 2;
    spec.terraceDepth = 9;
    spec.paving = 0.4;
    spec.plaza = true;
    spec.walls = WorldSpec::Walls::cliff;
    spec.treeCount = 40;
    spec.bushCount = 20;
    spec.clutter = 20;
    spec.ruins = 12;
    spec.rocks = 12;
    spec.features = std::vector<WorldSpec::Feature> { { Kind::cottage, 30 }, { Kind::hall, 2 }, { Kind::crag, 5 }, { Kind::stall, 4 },
        { Kind::lantern, 20 }, { Kind::palm, 6 } };
    spec.keyProps = std::vector<std::string> { "fountain", "duck" };
    return spec;
}

// The label is optional, and an item without one matches nothing.
bool labelled(const PlacedItem& item, std::string_view label)
{
    return item.art.label && *item.art.label == label;
}

// Two procedural worlds, then one for each skeleton kind. The seed follows from the kind, so a
// template keeps its world between runs: value 2 gives 2 * 13 + 5 = 31.
std::vector<WorldSpec> sweep()
{
    std::vector<WorldSpec> specs { busySpec(1, std::nullopt), busySpec(77, std::nullopt) };
    for (Skeletons::Kind kind : allCases<Skeletons::Kind>())
        specs.push_back(busySpec(std::uint64_t(kind) * 13 + 5, std::string(rawValue(kind))));
    return specs;
}

TEST(PropPlacerTest, InvariantsHoldForProceduralAndTemplateMaps)
{
    for (const WorldSpec& spec : sweep()) {
        SCOPED_TRACE(spec.skeleton.value_or("procedural") + " seed " + std::to_string(spec.seed));
        WorldMap map { Theme { spec } };
        const WorldPaintContext drawing = WorldPaintContext::of(map.theme.spec);
        ProceduralRun run(map, drawing);
        // This must come first: it fills the blocked mask and already puts the props of the slots
        // into the result, as the size taken next shows.
        run.reserve();
        std::size_t slotProps = run.result.size();
        run.candidates();
        run.cragLine();
        // Props from here on are held to the free-tile rule below; those of the slots and the crag
        // line come earlier in the list and are left out.
        std::size_t beforeFeatures = run.result.size();
        run.features();
        std::size_t features = run.result.size() - beforeFeatures;
        // Taken before scenery, because the circle at this index is the first one scenery adds.
        std::size_t circlesBefore = run.circles.size();
        run.scenery();
        // A deer stands two tiles beside its clearing (the first circle the scenery adds) without
        // asking for a free tile.
        std::optional<std::pair<int, int>> deer;
        // The size is compared first, so the index exists when it is read. A circle at (10.5, 7)
        // puts the deer on tile (12, 7).
        if (run.circles.size() > circlesBefore && run.circles[circlesBefore].radius == 3.2)
            deer = std::pair { int(run.circles[circlesBefore].x) + 2, int(run.circles[circlesBefore].y) };

        // The fences and wheat of a scarecrow field stand on land around it, free or not.
        auto inField = [&](int c, int r) {
            // For a scarecrow on tile (10, 8) the field spans columns 8 ... 12 and rows 7 ... 10:
            // one row behind it and two in front.
            return std::ranges::any_of(run.result, [&](const PlacedItem& p) {
                int fc = int(p.x) / map.tile, fr = int(p.y) / map.tile;
                return labelled(p, "extra:scarecrow") && std::abs(c - fc) <= 2 && r - fr >= -1 && r - fr <= 2;
            });
        };

        // Holds the index of the feature that owns a tile, or -1 for none, so that a clash can
        // name both features.
        std::vector<int> owner(run.blocked.size(), -1);
        for (std::size_t i = 0; i < run.footprints.size(); ++i) {
            const PlanRun::Claim& claim = run.footprints[i];
            // Here claim.x and claim.y are the top left corner of the footprint, unlike the
            // bottom-row anchor that a claim is made with.
            for (int y = claim.y; y < claim.y + claim.d; ++y) {
                for (int x = claim.x; x < claim.x + claim.w; ++x) {
                    // Stops the test at once, because the index computed next would be out of
                    // range for a tile off the map.
                    ASSERT_TRUE(map.contains(x, y));
                    std::size_t at = std::size_t(y * map.cols + x);
                    EXPECT_FALSE(run.blocked[at]) << "feature " << i << " on a blocked tile " << x << "," << y;
                    EXPECT_EQ(owner[at], -1) << "features " << owner[at] << " and " << i << " share " << x << "," << y;
                    owner[at] = int(i);
                }
            }
        }
        // Each placed feature leaves one footprint, and scenery, which has run by now, adds none.
        EXPECT_EQ(run.footprints.size(), features);
        // Cottages (30 asked) stop at 14; lanterns (20 asked) too.
        EXPECT_LE(features, std::size_t(14 + 2 + 5 + 4 + 14 + 6));
        int sc = int(map.spawn.x) / map.tile;
        int sr = int(map.spawn.y) / map.tile;
        for (std::size_t i = beforeFeatures; i < run.result.size(); ++i) {
            int c = int(run.result[i].x) / map.tile;
            int r = int(run.result[i].y) / map.tile;
            // An empty deer compares unequal to every tile, so worlds without a clearing skip
            // nothing here. The contains test has to come first because the masks are read below.
            if (!map.contains(c, r) || deer == std::pair { c, r } || inField(c, r))
                continue;
            EXPECT_FALSE(run.blocked[std::size_t(r * map.cols + c)]) << "prop " << i << " on a blocked tile " << c << "," << r;
            // Five by five tiles around the spawn stay clear, so the player does not start against
            // a prop.
            EXPECT_FALSE(std::abs(c - sc) <= 2 && std::abs(r - sr) <= 2) << "prop " << i << " beside the spawn";
        }
        // Later passes only add to the list; the slot props must still be counted in it.
        EXPECT_GE(run.result.size(), slotProps);
    }
}

// Each case raises one request far above its cap and bounds the length of the whole list, so
// nothing else may be placed beyond what the case allows for.
TEST(PropPlacerTest, CapsPerPass)
{
    struct Case {
        const char* what;
        // A plain function pointer is enough, since the lambdas below capture nothing.
        void (*shape)(WorldSpec&);
        std::size_t most;
    };
    const Case cases[] = {
        { "30 lanterns place at most 14", [](WorldSpec& s) { s.features = std::vector<WorldSpec::Feature> { { Kind::lantern, 30 } }; }, 14 },
        { "at most 24 trees, and the shore's lantern", [](WorldSpec& s) {
             s.treeCount = 60;
             s.prompt = "a sandy beach"; // no deer clearing by the water
         },
            25 },
        { "at most 10 bushes", [](WorldSpec& s) {
             s.bushes = WorldSpec::Bushes::leafy;
             s.bushCount = 60;
         },
            10 },
        { "at most 10 clutter", [](WorldSpec& s) { s.clutter = 60; }, 10 },
        { "at most 8 ruins", [](WorldSpec& s) { s.ruins = 60; }, 8 },
        { "at most 8 rocks", [](WorldSpec& s) { s.rocks = 60; }, 8 },
    };
    for (const Case& c : cases) {
        WorldSpec spec;
        spec.layout = WorldSpec::Layout::generated;
        spec.seed = 4;
        spec.bushes = WorldSpec::Bushes::none;
        // Runs after the defaults, so that the bush case can replace the setting for no bushes.
        c.shape(spec);
        WorldMap map { Theme { spec } };
        const WorldPaintContext drawing = WorldPaintContext::of(map.theme.spec);
        std::vector<PlacedItem> placed = PropPlacer::place(map, drawing);
        EXPECT_LE(placed.size(), c.most) << c.what;
        // Every cap here is above 3, so this asks for at least three props. An empty list would
        // pass the upper bound without testing anything.
        EXPECT_GE(placed.size(), std::min<std::size_t>(c.most, 3)) << c.what;
    }
}

std::map<std::string, int> extrasOf(const std::vector<PlacedItem>& placed)
{
    std::map<std::string, int> counts;
    for (const PlacedItem& p : placed) {
        // The label must exist before it is read. The prefix is six characters long, so
        // "extra:well" is counted as "well".
        if (p.art.label && p.art.label->starts_with("extra:"))
            ++counts[p.art.label->substr(6)];
    }
    return counts;
}

TEST(PropPlacerTest, LibraryExtrasStandInTheWorld)
{
    struct Case {
        const char* prompt;
        bool snow;
        std::map<std::string, int> extras; // without a library, mailboxes, wheat and flowers have no art
    };
    const Case cases[] = {
        { "a quiet farming village with a well and a scarecrow", false, { { "fence", 3 }, { "scarecrow", 1 }, { "signpost", 1 }, { "well", 1 } } },
        { "a deep dark forest", false, {} },
        { "a snowy mountain pass", true, { { "cairn", 1 }, { "snowman", 1 } } },
    };
    for (const Case& c : cases) {
        WorldSpec spec;
        spec.layout = WorldSpec::Layout::generated;
        spec.seed = 3;
        spec.prompt = c.prompt;
        spec.snow = c.snow;
        spec.treeCount = 8;
        WorldMap map { Theme { spec } };
        const WorldPaintContext drawing = WorldPaintContext::of(map.theme.spec);
        std::vector<PlacedItem> placed = PropPlacer::place(map, drawing);
        // The whole table is compared, so an extra that nobody asked for fails as much as a
        // missing one.
        EXPECT_EQ(extrasOf(placed), c.extras) << c.prompt;

        // The fence row stands two rows in front of the scarecrow, never on the street.
        auto scarecrow = std::ranges::find_if(placed, [](const PlacedItem& p) { return labelled(p, "extra:scarecrow"); });
        for (const PlacedItem& p : placed) {
            if (!labelled(p, "extra:fence"))
                continue;
            // Without a scarecrow the iterator is the end of the list and must not be read, so the
            // test stops here.
            ASSERT_NE(scarecrow, placed.end());
            int c0 = int(scarecrow->x) / map.tile, r0 = int(scarecrow->y) / map.tile;
            int c1 = int(p.x) / map.tile, r1 = int(p.y) / map.tile;
            EXPECT_EQ(r1, r0 + 2);
            EXPECT_LE(std::abs(c1 - c0), 2);
            // A remainder of 8 is the middle of a 16 pixel tile.
            EXPECT_EQ(int(p.x) % map.tile, 8) << "fences stand without jitter";
            EXPECT_FALSE(map.isCobble(c1, r1));
        }
    }
}

// Places twice on the same map object, so the first call may leave nothing behind that changes the
// second. Equal pixels also show that the art seeds were drawn in the same order.
TEST(PropPlacerTest, SameMapSameList)
{
    for (const WorldSpec& spec : sweep()) {
        WorldMap map { Theme { spec } };
        const WorldPaintContext drawing = WorldPaintContext::of(map.theme.spec);
        std::vector<PlacedItem> first = PropPlacer::place(map, drawing);
        std::vector<PlacedItem> second = PropPlacer::place(map, drawing);
        // Stops on different lengths, since the loop indexes both lists by the first one's size.
        ASSERT_EQ(first.size(), second.size());
        for (std::size_t i = 0; i < first.size(); ++i) {
            EXPECT_EQ(first[i].x, second[i].x);
            EXPECT_EQ(first[i].y, second[i].y);
            EXPECT_EQ(first[i].art.canvas->px, second[i].art.canvas->px);
        }
    }
}

TEST(PropPlacerTest, FirstDrawIsThatOfTheSeedPlus7331)
{
    WorldSpec spec;
    spec.seed = 9;
    WorldMap map { Theme { spec } };
    ProceduralRun run(map, WorldPaintContext::of(WorldSpec::village()));
    // 9 + 7331 = 7340. Building the run must not draw, or the whole world would shift for a given
    // seed.
    EXPECT_EQ(run.rng.next(), SeededRNG(9 + 7331).next());
}

TEST(PropPlacerTest, PlanMapsGoToThePlanPlacer)
{
    WorldSpec spec;
    spec.layout = WorldSpec::Layout::generated;
    spec.seed = 2;
    spec.treeCount = 20;
    LayoutPlan plan;
    plan.biome = "meadow";
    plan.grid = std::vector<std::string>(16, std::string(24, '.'));
    // The grid is repaired before it goes into the spec, so the map is built from the repaired
    // plan.
    spec.plan = PlanRepair::repaired(plan);
    WorldMap map { Theme { spec } };
    const WorldPaintContext drawing = WorldPaintContext::of(map.theme.spec);
    test::CapturedLog log;
    std::vector<PlacedItem> placed = PropPlacer::place(map, drawing);
    // An empty list would let the label check below pass without looking at anything.
    ASSERT_FALSE(placed.empty());
    for (const PlacedItem& prop : placed)
        EXPECT_TRUE(prop.art.label) << "every prop of a plan-built world names its pass";
}

// The step is the product of both numbers but at least 1: 0.8 * 0.5 = 0.4 becomes 1, while 0.55 *
// 100 stays 55. With a step of 0 the line would stand still and never reach its end.
TEST(PropPlacerTest, CragLineAlwaysMovesOn)
{
    EXPECT_EQ(cragStep(0.55, 0), 1.0);
    EXPECT_EQ(cragStep(0.8, 0.5), 1.0);
    EXPECT_DOUBLE_EQ(cragStep(0.55, 100), 55.0);
}

}
}
