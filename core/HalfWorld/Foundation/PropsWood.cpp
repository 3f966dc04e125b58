/*
 * Draws the barrel, crate, signpost and banner pixel by pixel on canvases of fixed size, with no
 * seed involved. Later shapes deliberately cover earlier ones, so the order of the calls is part
 * of each picture. Snow comes after the details and the outline after the snow. Each returned foot
 * lies on or near the object's lowest drawn row.
 */
#include "core/HalfWorld/Foundation/Props.h"

#include <cmath>
#include <memory>
#include <numbers>

namespace dioravel::Props {

PropArt barrel(const PaintContext& paint)
{
    const Palette& p = paint.palette;
    auto canvas = std::make_shared<Canvas>(18, 22);
    Canvas& c = *canvas;
    for (int y = 4; y <= 20; ++y) {
        // The sides bulge: the half width is 6.5 at row 4 and almost 8 at row 12, so the barrel
        // grows from columns 3 to 15 to columns 1 to 16.
        double half = std::sin(double(y - 4) / 17 * std::numbers::pi) * 1.5 + 6.5;
        int x0 = int(std::round(9 - half));
        int x1 = int(std::round(9 + half));
        for (int x = x0; x < x1; ++x) {
            double f = double(x - x0) / double(x1 - x0);
            RGBA colour = f < 0.2 ? p.woodLight : (f > 0.78 ? p.woodDark : p.wood);
            // Counted from the row's own left edge, so the seams bend with the bulge.
            if ((x - x0) % 4 == 3)
                colour = colour.scaled(0.82); // stave seam
            c.set(x, y, colour);
        }
    }
    for (int row : { 7, 16 }) {
        for (int x = 0; x < 18; ++x) {
            // Columns outside the barrel are still transparent here, which ends the hoops at its
            // sides.
            if (c.get(x, row).a == 0)
                continue;
            c.set(x, row, p.hoop);
            c.set(x, row + 1, p.hoopDark);
        }
    }
    // The lid goes over the finished body and hides its flat top rows.
    c.ellipse(9, 5, 7, 3.2, p.woodDark);
    c.ellipse(9, 5, 6, 2.4, p.woodTop);
    c.hline(5, 5, 8, p.wood);
    snowCap(c, 3, paint);
    c.outline(p.outline);
    return PropArt(canvas, 9, 19, { 3, 0, 9, 3.5 }, { 14, 6 });
}

PropArt crate(const PaintContext& paint)
{
    const Palette& p = paint.palette;
    auto canvas = std::make_shared<Canvas>(20, 22);
    Canvas& c = *canvas;
    c.rect(1, 1, 18, 6, p.woodTop);
    for (int column : { 1, 7, 13 })
        c.vline(column, 1, 6, p.woodLight);
    c.hline(1, 1, 18, p.crateTop);
    c.rect(1, 7, 18, 14, p.wood);
    // The grain spans columns 3 to 16, exactly between the side strips painted below.
    for (int row : { 10, 13, 16 })
        c.hline(3, row, 14, p.woodDark.mix(p.wood, 0.4));
    c.rect(1, 7, 18, 2, p.woodLight);
    c.rect(1, 19, 18, 2, p.woodDark);
    // Painted after the top and bottom bands, so the side strips own the corners.
    c.rect(1, 7, 2, 14, p.woodLight);
    c.rect(17, 7, 2, 14, p.woodDark);
    // The brace climbs from (4, 18) to (17, 8). The k / 3 term adds three extra columns over its
    // eleven rows, making it flatter than a true diagonal.
    for (int k = 0; k <= 10; ++k) {
        int x = 4 + k + k / 3;
        c.set(x, 18 - k, p.woodLight);
        c.set(x + 1, 18 - k, p.woodDark);
    }
    snowCap(c, 3, paint);
    c.outline(p.outline);
    return PropArt(canvas, 10, 20, { 3, 0, 11, 3 }, { 18, 7 });
}

PropArt signpost(const PaintContext& paint)
{
    const Palette& p = paint.palette;
    auto canvas = std::make_shared<Canvas>(26, 32);
    Canvas& c = *canvas;
    c.rect(10, 8, 4, 22, p.wood);
    c.vline(10, 8, 22, p.woodLight);
    c.vline(13, 8, 22, p.woodDark);
    // The board covers rows 3 to 11 and hides the post's upper end, which starts at row 8.
    c.rect(1, 3, 20, 9, p.woodLight);
    for (int i = 0; i <= 4; ++i)
        c.vline(21 + i, 3 + i, 9 - 2 * i, p.woodLight); // the arrow tip, rows 3 + i ... 11 - i
    c.hline(1, 3, 20, p.woodTop);
    c.hline(1, 11, 21, p.wood);
    for (int x : { 3, 7, 11, 15 }) {
        c.vline(x, 6, 3, p.woodDark);
        bool shortMark = x == 3 || x == 11;
        c.hline(x, 6, shortMark ? 2 : 3, p.woodDark);
        if (shortMark)
            c.set(x + 1, 8, p.woodDark);
    }
    snowCap(c, 3, paint);
    c.outline(p.outline);
    return PropArt(canvas, 12, 29, { 6, 0, 9, 3 }, { 5, 4 });
}

PropArt banner(const PaintContext& paint)
{
    const Palette& p = paint.palette;
    auto canvas = std::make_shared<Canvas>(22, 44);
    Canvas& c = *canvas;
    c.rect(3, 2, 3, 40, p.wood);
    c.vline(3, 2, 40, p.woodLight);
    c.vline(5, 2, 40, p.woodDark);
    c.rect(3, 4, 18, 2, p.woodDark);
    c.hline(3, 4, 18, p.wood);
    for (int y = 6; y <= 27; ++y) {
        for (int x = 7; x <= 18; ++x) {
            // The frayed hem: % keeps the sign of the dividend.
            if (y >= 24 && !((x + y - 30) % 4 > 1 || x % 3 >= y - 24))
                continue;
            c.set(x, y, x < 9 ? p.bannerLight : (x >= 17 ? p.bannerDark : p.banner));
        }
    }
    constexpr PropArt::Point emblem[] = { { 13, 12 }, { 12, 13 }, { 14, 13 }, { 11, 14 }, { 15, 14 }, { 10, 15 }, { 16, 15 },
        { 10, 16 }, { 11, 16 }, { 12, 16 }, { 13, 16 }, { 14, 16 }, { 15, 16 }, { 16, 16 },
        { 9, 14 }, { 8, 15 }, { 8, 16 }, { 9, 16 } };
    for (PropArt::Point point : emblem)
        c.set(point.x, point.y, p.emblem);
    snowCap(c, 2, paint);
    c.outline(p.outline);
    // The foot is the middle of the pole, so the blocker surrounds the pole and not the full width
    // of the cloth. The shadow is shifted 7 pixels right, under the cloth.
    PropArt art(canvas, 4, 41, { 7, 0, 8, 2.5 }, { 4, 3 });
    art.sway = 0.4;
    return art;
}

}
