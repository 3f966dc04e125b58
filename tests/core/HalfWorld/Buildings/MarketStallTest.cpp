/*
 * Paints market stalls under different cultures, lights and weathers and compares them pixel by
 * pixel with a reference stall of the same seed. Only the areas where lanterns may hang are exempt
 * from the culture comparison. Another test replays the painter's random draws in step with it, to
 * predict which goods colours end up on the canvas. The snow test isolates the snow flag by
 * keeping the light the same.
 */
#include "core/HalfWorld/Buildings/Houses.h"

#include "DrawingWorld.h"
#include "core/HalfWorld/Buildings/HouseCulture.h"
#include "core/HalfWorld/Foundation/PaintContext.h"
#include "core/HalfWorld/Judgement/WorldPaintContext.h"
#include "core/Primitives/SeededRNG.h"

#include <gtest/gtest.h>

using namespace dioravel;

namespace {

// The order matters: a draw of 0 to 5 picks the colour by its index, so this list has to match the
// painter's.
constexpr RGBA goodsColours[] = { { 200, 48, 42, 255 }, { 232, 160, 48, 255 }, { 138, 184, 58, 255 }, { 200, 138, 74, 255 },
    { 122, 58, 138, 255 }, { 232, 208, 112, 255 } };

// Lanterns hang at the awning's ends (paper) or its middle (iron), with their outline.
bool nearLantern(int x, int y)
{
    const bool paper = (x <= 6 || x >= 37) && y >= 10 && y <= 22;
    const bool iron = x >= 20 && x <= 24 && y >= 10 && y <= 18;
    return paper || iron;
}

struct StallWorld {
    const char* what;
    LightKind mood;
    std::optional<std::string> style;
    std::vector<PropArt::Point> glow;
    bool paperLanterns;
};

// The glow lists are compared in order, so the left paper lantern comes before the right. By day
// they are empty, though paper lanterns still hang.
const StallWorld stallWorlds[] = {
    { "european by day", LightKind::day, "medieval", {}, false },
    { "european at night", LightKind::night, "medieval", { { 22, 15 } }, false },
    { "desert at dusk", LightKind::dusk, "adobe", { { 22, 15 } }, false },
    { "asian by day", LightKind::day, "eastasian", {}, true },
    { "asian at night", LightKind::night, "eastasian", { { 3, 17 }, { 40, 17 } }, true },
    { "modern city at night", LightKind::night, "modern", { { 22, 15 } }, false },
    { "eastern city in gloom", LightKind::gloom, std::nullopt, { { 3, 17 }, { 40, 17 } }, true },
    { "stall in snow light", LightKind::snow, "medieval", { { 22, 15 } }, false },
};

}

TEST(MarketStall, OnlyTheLanternsFollowCultureAndLight)
{
    const WorldPaintContext reference = WorldPaintContext::of(test::worldIn(LightKind::day, false, "medieval").spec);
    const std::int64_t seeds[] = { 0, 1, 99, 4242 };
    for (std::int64_t seed : seeds) {
        const Canvas base = *Houses::stall(seed, reference).canvas;
        for (const StallWorld& w : stallWorlds) {
            Theme theme = test::worldIn(w.mood, false, w.style);
            // Without a style the culture has to come from the prompt, so worldIn must have set
            // one for this to extend.
            if (!w.style)
                theme.spec.prompt = *theme.spec.prompt + " in neon tokyo"; // a city culture, eastern
            const WorldPaintContext world = WorldPaintContext::of(theme.spec);
            PropArt art = Houses::stall(seed, world);
            EXPECT_EQ(art.glow, w.glow) << w.what;
            // The tassel lies inside the exempt area, so this single pixel is what tells paper
            // lanterns from iron ones, both where they are expected and where they aren't.
            EXPECT_EQ(art.canvas->get(3, 21) == (RGBA { 224, 176, 64, 255 }), w.paperLanterns) << w.what; // a tassel
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 44; ++x)
                    if (!nearLantern(x, y)) {
                        ASSERT_EQ(art.canvas->get(x, y), base.get(x, y)) << w.what << " at " << x << "," << y;
                    }
        }
    }
}

TEST(MarketStall, TakesFourteenIntegerDrawsAndTheLastFillsTheBasket)
{
    const WorldPaintContext world = WorldPaintContext::of(test::worldIn(LightKind::day).spec);
    for (std::int64_t seed = 0; seed < 200; ++seed) {
        // The seed formula and the order and limits of the draws must mirror the painter's.
        // Results that aren't kept still have to be drawn, as each moves the generator on. The
        // count is 1 for the awning, 8 for the piles, 4 for the hanging goods and 1 for the
        // basket, 14 in all.
        SeededRNG rng(std::uint64_t(seed) * 2654435769u + 113);
        rng.below(5); // awning
        for (int pile = 0; pile < 4; ++pile) {
            rng.below(6);
            rng.below(3);
        }
        RGBA hanging = goodsColours[rng.below(6)];
        for (int item = 1; item < 4; ++item)
            rng.below(6);
        RGBA basket = goodsColours[rng.below(6)];
        PropArt art = Houses::stall(seed, world);
        EXPECT_EQ(art.canvas->get(8, 17), Houses::ramp(hanging, 5)[2]) << seed; // below the awning's shade
        // The basket uses the last draw, so a draw added or dropped earlier in the painter would
        // shift its colour for many of the seeds.
        EXPECT_EQ(art.canvas->get(7, 32), Houses::ramp(basket, 5)[3]) << seed;
    }
}

TEST(MarketStall, SnowCapsOnlyTheAwning)
{
    const WorldPaintContext world = WorldPaintContext::of(test::worldIn(LightKind::snow, true).spec);
    PropArt snowy = Houses::stall(5, world);
    const WorldPaintContext bare = WorldPaintContext::of(test::worldIn(LightKind::snow, false).spec);
    PropArt plain = Houses::stall(5, bare);
    // The cap must span all 44 columns of row 2, in the grass tip colour of the palette without
    // snow.
    for (int x = 0; x < 44; ++x)
        EXPECT_EQ(snowy.canvas->get(x, 2), bare.palette.grassTip) << x;
    // Below the awning and its shade (which tints toward the cold shadow in snow) nothing changes.
    for (int y = 17; y < 40; ++y)
        for (int x = 0; x < 44; ++x)
            ASSERT_EQ(snowy.canvas->get(x, y), plain.canvas->get(x, y)) << x << "," << y;
}
