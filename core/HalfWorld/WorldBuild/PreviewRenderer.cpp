/*
 * Paints a world's preview in two layers, and can also read a map back as a coarse character grid.
 * The ground is cached under a hash of the settings it depends on, while shadows and props are
 * drawn afresh on a copy at each call. The sorted items returned with the picture have the form
 * the grid reading takes, though that reading builds its own map and does not touch the cache.
 */
#include "core/HalfWorld/WorldBuild/PreviewRenderer.h"

#include "core/HalfWorld/Foundation/Hasher.h"
#include "core/HalfWorld/Foundation/PaintContext.h"
#include "core/HalfWorld/Foundation/Props.h"
#include "core/HalfWorld/Ground/GroundRenderer.h"
#include "core/HalfWorld/MapGen/WorldMap.h"
#include "core/HalfWorld/Scene/WorldProps.h"
#include "platform/base/Log.h"

#include <algorithm>

namespace dioravel::WorldBuild {

// A setting that starts to affect the ground must be added here, or a stale ground is reused.
// Optional fields are hashed as optionals, so an absent value is told apart from a present one.
std::size_t PreviewRenderer::groundKey(const WorldSpec& spec)
{
    Hasher hasher;
    hasher.add(spec.plan ? std::optional(spec.plan->grid) : std::nullopt);
    hasher.add(spec.skeleton).add(spec.palette).add(spec.seed).add(spec.snow);
    hasher.add(spec.walls ? std::optional(int(*spec.walls)) : std::nullopt);
    return hasher.value();
}

PreviewRenderer::Picture PreviewRenderer::render(const WorldSpec& spec, bool props)
{
    const Theme theme { spec };
    const PaintContext paint = PaintContext::of(spec);
    const WorldMap map(theme);
    const std::size_t key = groundKey(spec);
    if (!m_ground || m_ground->key != key) {
        std::shared_ptr<const Canvas> ground;
        if (auto painted = GroundRenderer(map, paint).render()) {
            ground = *painted;
        } else {
            Log::topic("build", spec.id + ": the ground could not be painted: " + painted.error().message);
            // A blank canvas of the map's full pixel size stands in. It is kept under the same
            // key, so a failed ground is not tried again until one of the hashed settings changes.
            ground = std::make_shared<const Canvas>(map.cols * map.tile, map.rows * map.tile);
        }
        m_ground = Ground { key, std::move(ground) };
        ++m_painted;
    }
    // Props are drawn on a copy: the kept ground never holds them.
    Canvas canvas = *m_ground->canvas;

    std::vector<PlacedItem> items;
    if (props)
        // A build's worlds are generated: no part built above the scene serves them.
        items = WorldProps::of(map, {}, paint);
    // Items further down the picture are drawn later and cover those behind them; the stable sort
    // keeps the given order among equal y, so redraws do not flicker.
    std::ranges::stable_sort(items, {}, &PlacedItem::y);
    for (const PlacedItem& item : items) {
        const PropArt& art = item.art;
        const Canvas shadow = Props::shadow(art.shadow.rx, art.shadow.ry, paint);
        // Truncated toward zero, halves by integer division.
        canvas.draw(shadow, int(item.x + art.shadow.dx) - shadow.width() / 2, int(item.y + art.shadow.dy) - shadow.height() / 2);
        // Puts the art's foot point on the item's position: an item at 100.7, 60.2 with its foot
        // at 8, 20 is drawn from 92, 40.
        canvas.draw(*art.canvas, int(item.x) - art.footX, int(item.y) - art.footY);
    }
    return { std::make_shared<const Image>(canvas.image()), std::move(items) };
}

std::vector<std::string> PreviewRenderer::coarseGrid(const Theme& theme, const std::vector<PlacedItem>& items)
{
    const WorldMap map(theme);
    std::vector<std::string> grid(LayoutPlan::rows, std::string(LayoutPlan::columns, '.'));
    for (int r = 0; r < LayoutPlan::rows; ++r) {
        for (int c = 0; c < LayoutPlan::columns; ++c) {
            int n = 0, water = 0, high = 0, paved = 0, sand = 0;
            // Integer bounds share the tiles out without gap or overlap: with 40 map rows, grid
            // row 1 covers tile rows 2 to 4 and row 2 starts at 5. A map smaller than the grid
            // leaves some cells without tiles, and those stay '.'.
            for (int tr = r * map.rows / LayoutPlan::rows; tr < (r + 1) * map.rows / LayoutPlan::rows; ++tr) {
                for (int tc = c * map.cols / LayoutPlan::columns; tc < (c + 1) * map.cols / LayoutPlan::columns; ++tc) {
                    ++n;
                    std::optional<Tile> tile = map.tileAt(tc, tr);
                    if (!tile)
                        continue;
                    water += *tile == Tile::water || *tile == Tile::bridge;
                    high += *tile == Tile::upper || *tile == Tile::face;
                    paved += map.isCobble(tc, tr);
                    sand += !map.sand.empty() && map.sand[std::size_t(tr)][std::size_t(tc)];
                }
            }
            char& cell = grid[std::size_t(r)][std::size_t(c)];
            if (n == 0)
                continue;
            // The order settles ties, and paving needs only half the tiles where the others need
            // more. With 6 tiles, 3 of water and 3 paved, water fails (6 > 6) and the cell becomes
            // '='.
            if (2 * water > n)
                cell = '~';
            else if (2 * paved >= n)
                cell = '=';
            else if (2 * high > n)
                cell = '#';
            else if (2 * sand > n)
                cell = ':';
        }
    }
    // The item loop divides by all three.
    if (map.tile <= 0 || map.cols <= 0 || map.rows <= 0)
        return grid;
    for (const PlacedItem& item : items) {
        // Goes from pixel to tile to grid cell: with 16-pixel tiles and 48 columns, x = 200 is
        // tile 12 and grid column 6. Clamping puts items that hang over the edge in the border
        // cells.
        const int c = std::clamp(int(item.x / map.tile) * LayoutPlan::columns / map.cols, 0, LayoutPlan::columns - 1);
        const int r = std::clamp(int(item.y / map.tile) * LayoutPlan::rows / map.rows, 0, LayoutPlan::rows - 1);
        const PropArt& art = item.art;
        char& cell = grid[std::size_t(r)][std::size_t(c)];
        // The building test comes first, so a custom prop wide enough in both measures reads as
        // 'B' and not '*'. Where items share a cell, the last one that matches decides.
        if (art.blocker.w >= 26 && art.canvas->width() > 33)
            cell = 'B';
        else if (art.isCustom || (art.blocker.w >= 20 && art.canvas->height() > 39))
            cell = '*';
    }
    return grid;
}

}
