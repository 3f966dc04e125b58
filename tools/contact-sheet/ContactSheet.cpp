/*
 * Draws the props in two passes. The first runs every drawer under each band's palette and snow
 * setting, keeps the art with its horizontal place, and finds the widest row and the tallest
 * sprite. Only then can the canvas be sized, and the second pass fills each band and sets shadow
 * and sprite on it. The result is one to one, and a separate step enlarges it by whole pixels.
 */
#include "ContactSheet.h"

#include "core/HalfWorld/Foundation/PaintContext.h"
#include "core/HalfWorld/Foundation/Props.h"

#include <algorithm>
#include <cmath>

namespace dioravel {

namespace {

constexpr int gap = 12;

// Holds no vertical place, since that depends on bandHeight, which is final only after the last
// band is drawn.
struct PlacedArt {
    PropArt art;
    int x;
};

}

Canvas ContactSheet::render() const
{
    std::vector<std::vector<PlacedArt>> rows;
    int width = gap;
    int bandHeight = 0;
    for (const Band& band : bands) {
        const PaintContext drawing { band.palette, band.snow };
        std::vector<PlacedArt> row;
        int x = gap;
        for (const Drawer& drawer : drawers) {
            PropArt art = drawer.draw(drawing);
            row.push_back({ art, x });
            // Widths of 20 and 30 move x from 12 to 44 to 86, so the last gap becomes the right
            // margin.
            x += art.canvas->width() + gap;
            // One height serves all bands, so a tall sprite in one raises them all: 50 pixels give
            // 50 + 24 = 74.
            bandHeight = std::max(bandHeight, art.canvas->height() + gap * 2);
        }
        width = std::max(width, x);
        rows.push_back(std::move(row));
    }

    Canvas sheet(width, bandHeight * int(bands.size()));
    for (std::size_t b = 0; b < bands.size(); ++b) {
        const PaintContext drawing { bands[b].palette, bands[b].snow };
        int top = bandHeight * int(b);
        sheet.rect(0, top, width, bandHeight, bands[b].palette.background);
        int footRow = top + bandHeight - gap;
        for (const PlacedArt& placed : rows[b]) {
            const PropArt& art = placed.art;
            int footX = placed.x + art.footX;
            Canvas shadow = Props::shadow(art.shadow.rx, art.shadow.ry, drawing);
            // Dividing by 2.0 keeps the half pixel of an odd width until rounding: 40 - 15 / 2.0 =
            // 32.5 becomes 33.
            int shadowX = int(std::round(footX + art.shadow.dx - shadow.width() / 2.0));
            int shadowY = int(std::round(footRow + art.shadow.dy - shadow.height() / 2.0));
            // The shadow goes down first so that the sprite covers it.
            sheet.draw(shadow, shadowX, shadowY);
            sheet.draw(*art.canvas, placed.x, footRow - art.footY);
        }
    }
    return sheet;
}

Canvas ContactSheet::enlarged(const Canvas& canvas, int zoom)
{
    // Expects a zoom of at least 1. Integer division picks the source pixel: at zoom 3, columns 0
    // to 2 read column 0 and column 3 reads column 1.
    Canvas large(canvas.width() * zoom, canvas.height() * zoom);
    for (int y = 0; y < large.height(); ++y) {
        for (int x = 0; x < large.width(); ++x)
            large.px[std::size_t(y) * std::size_t(large.width()) + std::size_t(x)] = canvas.get(x / zoom, y / zoom);
    }
    return large;
}

std::vector<ContactSheet::Drawer> flatPropDrawers()
{
    return {
        { "rock", [](const PaintContext& paint) { return Props::rock(true, paint); } },
        { "small rock", [](const PaintContext& paint) { return Props::rock(false, paint); } },
        { "pillar", [](const PaintContext& paint) { return Props::pillar(paint); } },
        { "rune stone", [](const PaintContext& paint) { return Props::runeStone(paint); } },
        { "barrel", [](const PaintContext& paint) { return Props::barrel(paint); } },
        { "crate", [](const PaintContext& paint) { return Props::crate(paint); } },
        { "signpost", [](const PaintContext& paint) { return Props::signpost(paint); } },
        { "banner", [](const PaintContext& paint) { return Props::banner(paint); } },
        { "berry bush 1", [](const PaintContext& paint) { return Props::berryBush(1, paint); } },
        { "berry bush 2", [](const PaintContext& paint) { return Props::berryBush(2, paint); } },
        { "bush 1", [](const PaintContext& paint) { return Props::bush(1, paint); } },
        { "bush 2", [](const PaintContext& paint) { return Props::bush(2, paint); } },
        { "tree 1", [](const PaintContext& paint) { return Props::tree(1, 1, paint); } },
        { "tree 2 small", [](const PaintContext& paint) { return Props::tree(2, 0.7, paint); } },
        { "pine 1", [](const PaintContext& paint) { return Props::pine(1, 1, paint); } },
        { "pine 2 large", [](const PaintContext& paint) { return Props::pine(2, 1.3, paint); } },
    };
}

}
