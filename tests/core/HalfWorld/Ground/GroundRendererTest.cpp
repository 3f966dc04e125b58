/*
 * Renders small maps and ready-made themes and checks the finished ground, from the canvas size
 * down to single pixels. Pixel checks compare a render with a second render, or with a canvas
 * built by calling the painters directly, so that the painters serve as the reference for the
 * passes that use them. Malformed maps must come back as an error whose message names the reason.
 * The village tests go through a painter registered outside any renderer, so each sets it before
 * rendering and leaves it empty at the end.
 */
#include "core/HalfWorld/Foundation/PaintContext.h"
#include "core/HalfWorld/Ground/VillageGround.h"
#include "core/HalfWorld/MapGen/Skeletons.h"
#include "core/Primitives/Noise.h"
#include "tests/core/HalfWorld/Ground/GroundFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace dioravel;
using dioravel::test::FieldSpec;
using dioravel::test::GroundField;

namespace {

using Layout = WorldSpec::Layout;

// Terraces, paving, ice sheets, a plaza and a sea side are all on at once, so a single map gives
// many ground features work to do. Only the seed comes from the caller; snow, walls and skeleton
// are left for the caller to change.
WorldSpec generatedSpec(std::uint64_t seed)
{
    WorldSpec spec;
    spec.id = "ground-render";
    spec.layout = Layout::generated;
    spec.seed = seed;
    spec.terraces = 3;
    spec.terraceDepth = 9;
    spec.paving = 0.5;
    spec.iceSheets = 2;
    spec.plaza = true;
    spec.sea = WorldSpec::SeaSide::east;
    return spec;
}

// Seed 1 stays as generatedSpec makes it, seed 77 adds snow and a frozen sea, and seed 9001 adds
// cliff walls. The skeleton worlds share seed 5, so they differ only in skeleton, walls and id.
std::vector<Theme> everyKindOfWorld()
{
    std::vector<Theme> themes { Theme::arctic() };
    for (std::uint64_t seed : { 1u, 77u, 9001u }) {
        WorldSpec spec = generatedSpec(seed);
        spec.snow = seed == 77;
        spec.frozenSea = seed == 77;
        // The explicit optional gives both branches a common type; a bare enum value and nullopt
        // have none, and the expression would not compile.
        spec.walls = seed == 9001 ? std::optional(WorldSpec::Walls::cliff) : std::nullopt;
        themes.push_back(Theme { spec });
    }
    for (Skeletons::Kind kind : allCases<Skeletons::Kind>()) {
        for (auto walls : { WorldSpec::Walls::brick, WorldSpec::Walls::cliff }) {
            WorldSpec spec = generatedSpec(5);
            spec.skeleton = std::string(rawValue(kind));
            spec.walls = walls;
            // The brick and the cliff variant of a skeleton get the same id, so a failure trace
            // needs the walls as well to tell them apart.
            spec.id = spec.id + "-" + *spec.skeleton;
            themes.push_back(Theme { spec });
        }
    }
    return themes;
}

}

TEST(GroundRenderer, EveryWorldGetsAWholeOpaqueGround)
{
    for (const Theme& theme : everyKindOfWorld()) {
        SCOPED_TRACE(theme.id() + " walls " + (theme.spec.walls ? std::string(rawValue(*theme.spec.walls)) : "-"));
        GroundRenderer renderer { WorldMap(theme), PaintContext::of(theme.spec) };
        auto ground = renderer.render();
        // An error has to end the test here, because the canvas below is read through the result.
        ASSERT_TRUE(ground);
        const Canvas& canvas = **ground;
        EXPECT_EQ(canvas.width(), renderer.map.cols * renderer.map.tile);
        EXPECT_EQ(canvas.height(), renderer.map.rows * renderer.map.tile);
        EXPECT_TRUE(std::ranges::all_of(canvas.px, [](RGBA pixel) { return pixel.a == 255; }));
    }
}

TEST(GroundRenderer, EveryLayoutRunsItsPassesWithoutTiles)
{
    for (Layout layout : { Layout::generated, Layout::arctic, Layout::baked }) {
        SCOPED_TRACE(std::string(rawValue(layout)));
        // On an error rendered() returns a blank canvas, which is just as empty for a map of 0 x 0
        // tiles. It records a failure first, though, so an error cannot pass unnoticed.
        GroundField empty(0, 0, { .layout = layout });
        empty.renderer.map.theme.spec.plan = LayoutPlan {};
        EXPECT_TRUE(empty.rendered().px.empty());
    }
}

TEST(GroundRenderer, MalformedMapsAreRefusedWithAReason)
{
    // Each case damages one part of a well-formed map and names a fragment of the message it
    // expects, so the rest of the wording may change freely. The huge canvas comes from 4 columns
    // of 1 << 20 pixels, which is 4194304 pixels a side.
    struct Case {
        const char* what;
        void (*spoil)(WorldMap&);
        const char* message;
    } cases[] = {
        { "short ice mask", [](WorldMap& map) { map.ice.pop_back(); }, "mask" },
        { "narrow cobble row", [](WorldMap& map) { map.cobble[1].pop_back(); }, "mask" },
        { "sand without rows", [](WorldMap& map) { map.sandBlur.assign(4, std::vector<double>(4, 0.0)); }, "sand" },
        { "negative tile", [](WorldMap& map) { map.tile = -16; }, "negative tile" },
        { "huge canvas", [](WorldMap& map) { map.tile = 1 << 20; }, "larger than" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new field for each case keeps the damage of one from reaching the next.
        GroundField field(4, 4);
        c.spoil(field.renderer.map);
        auto ground = field.renderer.render();
        ASSERT_FALSE(ground);
        EXPECT_NE(ground.error().message.find(c.message), std::string::npos) << ground.error().message;
    }
}

TEST(GroundRenderer, BaseLayerPrecedenceOnLand)
{
    // An iced tile that is also cobbled gets only its ice (stones of a generated map's paving
    // may still reach its neighbours).
    for (Layout layout : { Layout::arctic, Layout::generated }) {
        SCOPED_TRACE(std::string(rawValue(layout)));
        GroundField both(3, 3, { .layout = layout });
        both.renderer.map.ice[1][1] = true;
        both.renderer.map.cobble[1][1] = true;
        GroundField iceOnly(3, 3, { .layout = layout });
        iceOnly.renderer.map.ice[1][1] = true;
        Canvas a = both.rendered();
        Canvas b = iceOnly.rendered();
        // At 16 pixels a tile, the middle tile (1, 1) covers pixels 16 to 31 both ways.
        for (int y = 16; y < 32; ++y)
            for (int x = 16; x < 32; ++x)
                ASSERT_EQ(a.get(x, y), b.get(x, y)) << x << ", " << y;
    }
    // A generated map leaves cobbles to its paving pass: only cobbled tiles differ from plain
    // ground before the details.
    GroundField cobbled(3, 3);
    cobbled.renderer.map.cobble[1][1] = true;
    cobbled.renderer.map.theme.spec.snow = true; // trails stay inside their tile
    GroundField plain(3, 3, { .snow = true });
    Canvas paved = cobbled.rendered();
    Canvas open = plain.rendered();
    EXPECT_NE(paved, open);
}

TEST(GroundRenderer, WaterKindsOnGeneratedAndArcticMaps)
{
    // Generated maps leave cliff and bridge tiles flat sea (a bridge with its deck on top), which
    // the liquids pass never repaints, and give their water to that pass; their waterfalls and
    // every water kind elsewhere get the water painter.
    for (Tile kind : { Tile::water, Tile::cliff, Tile::waterfall, Tile::bridge }) {
        for (Layout layout : { Layout::generated, Layout::arctic }) {
            // Plain water on a generated map belongs to the liquids pass, so neither reference
            // below would describe it.
            if (kind == Tile::water && layout == Layout::generated)
                continue;
            SCOPED_TRACE(std::to_string(int(kind)) + " " + std::string(rawValue(layout)));
            GroundField field(3, 3, { .layout = layout });
            // All nine tiles get the same kind, so the middle one has no other kind beside it.
            for (int r = 0; r < 3; ++r)
                field.set(0, 2, r, kind);
            Canvas ground = field.rendered();
            Canvas painted = field.blank();
            if (layout == Layout::generated && kind != Tile::waterfall)
                painted.rect(16, 16, 16, 16, field.palette().sea);
            else
                field.renderer.water(painted, 1, 1);
            // The deck goes on last, over the water or the flat sea; in the other order the base
            // would cover it.
            if (kind == Tile::bridge)
                field.renderer.deck(painted, 1, 1);
            for (int y = 16; y < 32; ++y) {
                for (int x = 16; x < 32; ++x)
                    ASSERT_EQ(ground.get(x, y), painted.get(x, y)) << x << ", " << y;
            }
        }
    }
}

TEST(GroundRenderer, GrassIgnoresTheWorldSeed)
{
    GroundField one(4, 3, { .seed = 1 });
    GroundField other(4, 3, { .seed = 987654321 });
    // Calls the grass painter alone, so no pass that does depend on the seed can enter the
    // comparison.
    auto grass = [](const GroundField& field) {
        Canvas canvas = field.blank();
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                field.renderer.grass(canvas, c, r);
        return canvas;
    };
    EXPECT_EQ(grass(one), grass(other));
}

// Recomputes the painter's own noise for each pixel. Where the drift noise is above 0.72, a
// speckle under 0.025 must stay grassDark and anything else must be grassLight, including speckles
// above 0.985, which are counted as tips.
TEST(GroundRenderer, SnowDriftsLightenEverySpeckleButTheDarkOnes)
{
    GroundField field(12, 12, { .layout = Layout::arctic, .snow = true });
    Canvas ground = field.blank();
    for (int r = 0; r < 12; ++r)
        for (int c = 0; c < 12; ++c)
            field.renderer.grass(ground, c, r);
    int dark = 0;
    int tips = 0;
    for (int y = 0; y < ground.height(); ++y) {
        for (int x = 0; x < ground.width(); ++x) {
            if (Noise::value(x / 9.0, y / 4.0, 5) <= 0.72)
                continue;
            double speckle = Noise::hash(x, y, 11);
            RGBA expected = speckle < 0.025 ? field.palette().grassDark : field.palette().grassLight;
            ASSERT_EQ(ground.get(x, y), expected) << x << ", " << y;
            dark += speckle < 0.025;
            tips += speckle > 0.985;
        }
    }
    // Both counts must be above zero, or the loop would have passed without meeting a dark speckle
    // or a tip inside a drift.
    EXPECT_GT(dark, 0);
    EXPECT_GT(tips, 0);
}

TEST(VillageGround, IsNotThereUntilItsPainterIsRegistered)
{
    // Clears a painter that an earlier test may have set, so the outcome does not depend on the
    // order of tests.
    VillageGround::setPainter({});
    auto ground = GroundRenderer(WorldMap(Theme::village()), PaintContext::of(Theme::village().spec)).render();
    ASSERT_FALSE(ground);
    EXPECT_EQ(ground.error().message, "village ground: its painter is not there yet");
}

TEST(VillageGround, PaintedOnceAndSharedReadOnly)
{
    int paints = 0;
    // The painter counts its calls through a reference to the local counter, so it must not be
    // called after this test returns.
    VillageGround::setPainter([&paints](const WorldMap& map, int tile) {
        ++paints;
        return Canvas(map.cols * tile, map.rows * tile, { 1, 2, 3, 255 });
    });
    GroundRenderer renderer { WorldMap(Theme::village()), PaintContext::of(Theme::village().spec) };
    auto first = renderer.render();
    ASSERT_TRUE(first);
    EXPECT_EQ((*first)->width(), 66 * 32);
    EXPECT_EQ((*first)->height(), 42 * 32);

    // A caller that draws props over the ground draws on its own copy; later villages keep theirs.
    Canvas withProps = **first;
    withProps.rect(0, 0, 10, 10, { 200, 0, 0, 255 });
    auto second = renderer.render();
    ASSERT_TRUE(second);
    // Compares addresses, not pixels: both renders must hand out the very same canvas. An equal
    // copy would fail here.
    EXPECT_EQ(second->get(), first->get());
    EXPECT_EQ((*second)->get(0, 0), (RGBA { 1, 2, 3, 255 }));
    EXPECT_EQ(paints, 1);

    // Unregisters the painter while its counter is still alive.
    VillageGround::setPainter({});
}
