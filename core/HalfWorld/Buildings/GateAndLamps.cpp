/*
 * Paints a gate and two lamps from fixed coordinates, so that only the palette and the snow can
 * change the result. Each painter fills its own small canvas from back to front, with later shapes
 * covering earlier ones. It then hands the canvas to finish(), which adds the snow and the outline
 * and attaches the foot point, shadow and blocker.
 */
#include "core/HalfWorld/Buildings/Features.h"
#include "core/HalfWorld/Foundation/PaintContext.h"
#include "core/HalfWorld/Foundation/Props.h"

namespace dioravel::Features {

namespace {

// The warm light of the lantern window and the lamp glass, the same in every light.
constexpr RGBA flame { 255, 240, 176, 255 };

// Snow goes on before the outline, so the outline is worked out from the silhouette with its snow
// in place.
PropArt finish(std::shared_ptr<Canvas> canvas, int snowDepth, RGBA outline, int footX, int footY, PropArt::Shadow shadow,
    PropArt::Blocker blocker, const PaintContext& paint)
{
    Props::snowCap(*canvas, snowDepth, paint);
    canvas->outline(outline);
    return PropArt(std::move(canvas), footX, footY, shadow, blocker);
}

}

PropArt torii(const PaintContext& paint)
{
    auto canvas = std::make_shared<Canvas>(46, 40);
    Canvas& c = *canvas;
    const Palette& p = paint.palette;
    for (int x0 : { 9, 33 }) {
        c.rect(x0, 8, 4, 30, p.banner);
        c.vline(x0 + 3, 8, 30, p.bannerDark);
        c.vline(x0, 8, 30, p.banner.mix(opaqueWhite, 0.15));
        c.rect(x0 - 1, 35, 6, 3, p.edge);
    }
    c.rect(6, 14, 34, 3, p.banner);
    c.hline(6, 16, 34, p.bannerDark);
    for (int x = 0; x < 46; ++x) {
        // d grows toward each end: x = 0 and x = 45 both give 4 and a lift of 2, while x = 3 and x
        // = 42 give 1, which halves to 0. The two ends therefore mirror each other, and the
        // highest pixel lands on row 1, still inside the canvas.
        const int d = x < 4 ? 4 - x : (x >= 41 ? x - 41 : 0);
        const int lift = d / 2; // the beam's ends curl up
        c.vline(x, 5 - lift, 3, p.banner);
        c.vline(x, 3 - lift, 2, p.edge);
    }
    // Rows 8 to 13 fill the gap between the curled beam, which ends on row 7 here, and the lower
    // beam, which starts on row 14.
    c.rect(21, 8, 4, 6, p.bannerDark);
    // Walkers pass under the gate.
    return finish(canvas, 2, p.edge.scaled(0.8), 23, 37, { 6, 0, 18, 3 }, { 0, 0 }, paint);
}

PropArt lantern(const PaintContext& paint)
{
    auto canvas = std::make_shared<Canvas>(14, 24);
    Canvas& c = *canvas;
    const Palette& p = paint.palette;
    c.rect(3, 20, 8, 3, p.stoneDark);
    c.rect(5, 12, 4, 8, p.stone);
    c.vline(5, 12, 8, p.stoneLight);
    c.rect(2, 10, 10, 2, p.stone);
    c.rect(3, 5, 8, 5, p.stone);
    c.rect(5, 6, 4, 3, p.emblem.mix(flame, 0.5));
    for (int i = 0; i < 4; ++i)
        c.hline(i + 1, 4 - i, 12 - 2 * i, i == 0 ? p.stoneDark : p.stoneTop);
    c.set(7, 0, p.stoneDark);
    return finish(canvas, 2, p.edge, 7, 22, { 3, 0, 5, 2 }, { 6, 3 }, paint);
}

PropArt streetlamp(const PaintContext& paint)
{
    auto canvas = std::make_shared<Canvas>(14, 38);
    Canvas& c = *canvas;
    const Palette& p = paint.palette;
    c.rect(5, 6, 3, 30, p.edge);
    c.vline(5, 6, 30, p.edge.mix(opaqueWhite, 0.25));
    c.rect(4, 34, 5, 3, p.edge.scaled(0.8));
    c.rect(1, 0, 11, 3, p.edge);
    c.rect(2, 3, 9, 4, p.emblem.mix(flame, 0.6));
    c.hline(2, 3, 9, { 255, 255, 255, 200 });
    return finish(canvas, 1, p.edge.scaled(0.7), 6, 36, { 6, 0, 5, 2 }, { 3, 2 }, paint);
}

}
