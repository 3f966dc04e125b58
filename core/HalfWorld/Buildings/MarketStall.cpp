/*
 * Paints a market booth from back to front: posts and counter, goods on it and hanging above it,
 * awning, lanterns, then the things standing in front. One generator picks the awning colour and
 * each lot of goods in turn, so the order of those calls decides the colours a seed gives. The
 * light mood only switches the lanterns and their glow on or off, and the culture decides which
 * lanterns hang there. Snow and outline come last, over the finished shape.
 */
#include "core/HalfWorld/Buildings/CurvedRoof.h"
#include "core/HalfWorld/Buildings/FacadeParts.h"
#include "core/HalfWorld/Buildings/Houses.h"
#include "core/HalfWorld/Foundation/PaintContext.h"
#include "core/HalfWorld/Foundation/Props.h"
#include "core/HalfWorld/Judgement/WorldJudgement.h"
#include "core/Primitives/Noise.h"
#include "core/Primitives/SeededRNG.h"

#include <array>

namespace dioravel::Houses {

namespace {

constexpr std::array<RGBA, 6> goodsColours { { { 200, 48, 42, 255 }, { 232, 160, 48, 255 }, { 138, 184, 58, 255 }, { 200, 138, 74, 255 },
    { 122, 58, 138, 255 }, { 232, 208, 112, 255 } } };
constexpr RGBA lightStripe { 242, 236, 222, 255 };
constexpr RGBA stallOutline { 34, 26, 24, 255 };

// Each call uses up one draw. In the five shades returned, index 2 is the picked colour itself and
// 4 the lightest.
Ramp goods(SeededRNG& rng)
{
    return ramp(goodsColours[std::size_t(rng.below(goodsColours.size()))], 5);
}

bool paperLanterns(const WorldJudgement& judgement)
{
    return judgement.culture == Culture::asian || (judgement.culture == Culture::city && judgement.eastern);
}

}

PropArt stall(std::int64_t seed, const WorldPaintContext& paint)
{
    SeededRNG rng(std::uint64_t(seed) * 2654435769u + 113);
    const WorldJudgement judgement = paint.judgement;
    // A chance above 0 counts as lit here, without a draw, so stalls in the same mood are all lit
    // or all dark.
    const bool lit = litChance(judgement.light) > 0;
    const Palette& p = paint.palette;
    auto canvas = std::make_shared<Canvas>(44, 40);
    Canvas& c = *canvas;
    const Ramp wood = ramp(p.wood, 6);
    const std::array<RGBA, 5> awningColours { p.banner, RGBA { 58, 127, 192, 255 }, RGBA { 224, 160, 48, 255 }, RGBA { 74, 154, 96, 255 },
        RGBA { 176, 74, 122, 255 } };
    const Ramp awning = ramp(awningColours[std::size_t(rng.below(awningColours.size()))], 6);

    for (int x0 : { 4, 38 }) {
        c.rect(x0, 9, 2, 28, wood[1]);
        c.vline(x0, 9, 28, wood[3]);
    }
    c.rect(3, 26, 38, 11, wood[2]);
    for (int x = 3; x <= 39; x += 4)
        c.vline(x, 28, 9, wood[1]);
    c.rect(2, 24, 40, 3, wood[4]);
    c.hline(2, 24, 40, wood[5]);
    c.hline(2, 26, 40, wood[0]);

    for (int pile : { 5, 14, 23, 32 }) {
        const Ramp g = goods(rng);
        const int count = 3 + int(rng.below(3));
        for (int k = 0; k < count; ++k) {
            // A pile holds 3 to 5 pieces, three to a row. The fifth has k = 4, so it lies in row
            // 1, three pixels right of the pile's start and two above the first row.
            const int row = k / 3;
            const int px = pile + 2 * (k % 3) + row;
            const int py = 22 - 2 * row;
            c.rect(px, py, 2, 2, g[2]);
            c.set(px, py, g[4]);
        }
    }
    for (int x : { 8, 15, 22, 29 }) {
        const Ramp g = goods(rng);
        // The strings start on row 12, the awning's last row, so the goods appear to hang from its
        // edge.
        c.vline(x, 12, 3, wood[1]);
        c.rect(x - 1, 15, 3, 3, g[2]);
        c.set(x - 1, 15, g[4]);
    }

    for (int y = 2; y <= 12; ++y) {
        const double t = (y - 2) / 10.0;
        for (int x = 0; x < 44; ++x) {
            // One pixel missing in the middle of each five-pixel stripe gives the awning a notched
            // hem.
            if (y == 12 && x % 5 == 2)
                continue;
            RGBA colour = (x / 5) % 2 == 0 ? awning[3] : lightStripe;
            if (t < 0.2)
                colour = colour.mix(opaqueWhite, 0.18);
            if (t > 0.7)
                colour = colour.scaled(0.86);
            // The second noise coordinate is fixed, so a whole column darkens together from row 6
            // down and reads as a fold in the cloth.
            if (t > 0.3 && Noise::value(x / 6.0, 0, seed) > 0.65)
                colour = colour.scaled(0.92);
            c.set(x, y, colour);
        }
    }
    c.hline(0, 2, 44, awning[1]);
    eaveShadow(c, 3, 41, 13, 4, 0.3, paint);

    std::vector<PropArt::Point> glow;
    // Paper lanterns add their points even when unlit; the check at the end keeps those from
    // reaching the sprite.
    if (paperLanterns(judgement)) {
        glow.push_back(paperLantern(c, 3, 14, lit, lanternRed));
        glow.push_back(paperLantern(c, 40, 14, lit, lanternRed));
    } else if (lit) {
        glow.push_back(wallLantern(c, 22, 13, true));
    }

    // These pieces are painted after the counter because they stand in front of it.
    c.rect(33, 32, 8, 6, wood[3]);
    c.hline(33, 32, 8, wood[5]);
    c.line(33, 37, 40, 32, wood[1]);
    c.ellipse(7.0, 35.5, 4.0, 2.5, wood[2]);
    c.hline(4, 34, 7, wood[4]);
    c.rect(5, 32, 5, 2, goods(rng)[3]);

    Props::snowCap(c, 2, paint);
    c.outline(stallOutline);
    PropArt art(canvas, 22, 37, { 4, 0, 20, 4 }, { 36, 8 });
    if (lit)
        art.glow = std::move(glow);
    return art;
}

}
