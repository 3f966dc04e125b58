#include "ContactSheet.h"

#include "core/HalfWorld/Foundation/DrawingGlobals.h"
#include "core/HalfWorld/Foundation/Props.h"
#include "core/HalfWorld/Foundation/Theme.h"

#include <algorithm>
#include <cmath>

namespace dioravel {

namespace {

constexpr int gap = 12;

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
        ThemeSwitch drawing(band.palette, band.snow);
        std::vector<PlacedArt> row;
        int x = gap;
        for (const Drawer& drawer : drawers) {
            PropArt art = drawer.draw();
            row.push_back({ art, x });
            x += art.canvas->width() + gap;
            bandHeight = std::max(bandHeight, art.canvas->height() + gap * 2);
        }
        width = std::max(width, x);
        rows.push_back(std::move(row));
    }

    Canvas sheet(width, bandHeight * int(bands.size()));
    for (std::size_t b = 0; b < bands.size(); ++b) {
        ThemeSwitch drawing(bands[b].palette, bands[b].snow);
        int top = bandHeight * int(b);
        sheet.rect(0, top, width, bandHeight, bands[b].palette.background);
        int footRow = top + bandHeight - gap;
        for (const PlacedArt& placed : rows[b]) {
            const PropArt& art = placed.art;
            int footX = placed.x + art.footX;
            Canvas shadow = Props::shadow(art.shadow.rx, art.shadow.ry, Pal::context());
            int shadowX = int(std::round(footX + art.shadow.dx - shadow.width() / 2.0));
            int shadowY = int(std::round(footRow + art.shadow.dy - shadow.height() / 2.0));
            sheet.draw(shadow, shadowX, shadowY);
            sheet.draw(*art.canvas, placed.x, footRow - art.footY);
        }
    }
    return sheet;
}

Canvas ContactSheet::enlarged(const Canvas& canvas, int zoom)
{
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
        { "rock", [] { return Props::rock(true, Pal::context()); } },
        { "small rock", [] { return Props::rock(false, Pal::context()); } },
        { "pillar", [] { return Props::pillar(Pal::context()); } },
        { "rune stone", [] { return Props::runeStone(Pal::context()); } },
        { "barrel", [] { return Props::barrel(Pal::context()); } },
        { "crate", [] { return Props::crate(Pal::context()); } },
        { "signpost", [] { return Props::signpost(Pal::context()); } },
        { "banner", [] { return Props::banner(Pal::context()); } },
        { "berry bush 1", [] { return Props::berryBush(1, Pal::context()); } },
        { "berry bush 2", [] { return Props::berryBush(2, Pal::context()); } },
        { "bush 1", [] { return Props::bush(1, Pal::context()); } },
        { "bush 2", [] { return Props::bush(2, Pal::context()); } },
        { "tree 1", [] { return Props::tree(1, 1, Pal::context()); } },
        { "tree 2 small", [] { return Props::tree(2, 0.7, Pal::context()); } },
        { "pine 1", [] { return Props::pine(1, 1, Pal::context()); } },
        { "pine 2 large", [] { return Props::pine(2, 1.3, Pal::context()); } },
    };
}

}
