/*
 * Checks a map and then paints its ground onto one canvas, pass by pass, with later passes drawing
 * over earlier ones. Control starts in render, which hands a village map to its own painter, turns
 * away maps whose grids do not fit, lays a base tile by tile through paintTile and then runs the
 * passes the layout asks for. paintTile indexes the grid and masks without bounds checks, so the
 * shape check has to come first. The grass hashes world pixel coordinates, so its pattern runs on
 * across tile borders.
 */
#include "core/HalfWorld/Ground/GroundRenderer.h"

#include "core/HalfWorld/Ground/GroundPaint.h"
#include "core/HalfWorld/Ground/VillageGround.h"

#include <string>

namespace dioravel {

namespace {

template<typename Cell>
bool hasShape(const std::vector<std::vector<Cell>>& mask, int cols, int rows)
{
    // A negative count turns into a huge std::size_t here and so matches no real mask.
    if (mask.size() != std::size_t(rows))
        return false;
    for (const auto& row : mask) {
        if (row.size() != std::size_t(cols))
            return false;
    }
    return true;
}

// The tile grid and the masks the painters index must match the map's size; sand may be absent.
Result<void> checkShape(const WorldMap& map)
{
    auto fail = [](std::string what) { return Error { "ground: " + what }; };
    // Must come before the size limit: a negative tile size gives negative products, which would
    // pass that test.
    if (map.tile < 0)
        return fail("negative tile size " + std::to_string(map.tile));
    // The products are taken in 64 bits so that they cannot overflow before the comparison. With
    // 32 px tiles, 512 columns give exactly 16384 and pass, while 513 give 16416 and fail.
    if (std::int64_t(map.cols) * map.tile > GroundRenderer::maxSide || std::int64_t(map.rows) * map.tile > GroundRenderer::maxSide)
        return fail("a map of " + std::to_string(map.cols) + " x " + std::to_string(map.rows) + " tiles of "
            + std::to_string(map.tile) + " px is larger than " + std::to_string(GroundRenderer::maxSide) + " px a side");
    if (!hasShape(map.tiles, map.cols, map.rows) || !hasShape(map.ice, map.cols, map.rows) || !hasShape(map.cobble, map.cols, map.rows))
        return fail("the tiles, ice or cobble mask do not match the map's size");
    // An empty sandBlur switches sand off. The sand mask is then not checked, because sandNear
    // returns before it reads it.
    if (!map.sandBlur.empty() && (!hasShape(map.sand, map.cols, map.rows) || !hasShape(map.sandBlur, map.cols, map.rows)))
        return fail("the sand masks do not match the map's size");
    return {};
}

}

GroundRenderer::GroundRenderer(WorldMap map, PaintContext paint)
    : map(std::move(map))
    , paint(std::move(paint))
{
    // The parameter hides the member of the same name and has already been moved from, so this->
    // is needed to reach the stored map.
    this->map.baked.reset();
}

Result<std::shared_ptr<const Canvas>> GroundRenderer::render() const
{
    if (map.theme.spec.layout == WorldSpec::Layout::village)
        return VillageGround::ground(map);
    if (auto shape = checkShape(map); !shape)
        return shape.error();

    // The plain int products cannot overflow here, since checkShape has limited both sides to
    // maxSide.
    auto canvas = std::make_shared<Canvas>(map.cols * map.tile, map.rows * map.tile);
    basePass(*canvas);
    if (generated()) {
        hdTexture(*canvas);
        hdCobbles(*canvas);
        hdWalls(*canvas);
    }
    // Edges get a loop of their own after the base pass, so no neighbouring base tile can be
    // painted over them afterwards.
    for (int r = 0; r < map.rows; ++r) {
        for (int c = 0; c < map.cols; ++c)
            edges(*canvas, c, r);
    }
    if (generated()) {
        hdLiquids(*canvas);
        hdElevation(*canvas);
    } else {
        planEdges(*canvas);
    }
    switch (map.theme.spec.layout) {
    case WorldSpec::Layout::arctic:
        arcticDetails(*canvas);
        break;
    case WorldSpec::Layout::generated:
        generatedDetails(*canvas);
        break;
    case WorldSpec::Layout::village:
    case WorldSpec::Layout::baked:
        break;
    }
    return std::shared_ptr<const Canvas>(std::move(canvas));
}

void GroundRenderer::basePass(Canvas& canvas) const
{
    for (int r = 0; r < map.rows; ++r) {
        for (int c = 0; c < map.cols; ++c)
            paintTile(canvas, c, r);
    }
}

void GroundRenderer::paintTile(Canvas& canvas, int c, int r) const
{
    // Ground tiles start as grass and get at most one cover: ice wins over cobble, and cobble over
    // sand. A cobbled tile of a generated map stays grass here and skips sand too, ready for
    // hdCobbles.
    switch (at(c, r)) {
    case Tile::lower:
    case Tile::upper:
        grass(canvas, c, r);
        if (map.ice[std::size_t(r)][std::size_t(c)])
            iceSheet(canvas, c, r);
        else if (map.cobble[std::size_t(r)][std::size_t(c)]) {
            if (!generated()) // generated paving is its own pass
                cobble(canvas, c, r);
        } else if (sandNear(c, r))
            sand(canvas, c, r);
        return;
    case Tile::face:
        face(canvas, c, r);
        return;
    case Tile::stairs:
        stairs(canvas, c, r);
        return;
    case Tile::water:
    case Tile::cliff:
    case Tile::waterfall:
    case Tile::bridge:
        // A waterfall is painted in full for either kind of map, because the wet mask of the
        // liquids pass counts only water and bridge tiles.
        if (generated() && at(c, r) != Tile::waterfall) {
            // The liquids pass repaints it.
            canvas.rect(c * map.tile, r * map.tile, map.tile, map.tile, paint.palette.sea);
        } else {
            water(canvas, c, r);
        }
        if (at(c, r) == Tile::bridge)
            deck(canvas, c, r);
        return;
    }
}

bool GroundRenderer::sandNear(int c, int r) const
{
    if (map.sandBlur.empty())
        return false;
    // The tile itself and its eight neighbours are tested, because blurred sand can spill over a
    // tile border. This only decides whether sand runs; that painter then picks the pixels.
    for (int dr = -1; dr <= 1; ++dr) {
        for (int dc = -1; dc <= 1; ++dc) {
            if (map.contains(c + dc, r + dr) && map.sand[std::size_t(r + dr)][std::size_t(c + dc)])
                return true;
        }
    }
    return false;
}

void GroundRenderer::grass(Canvas& canvas, int c, int r) const
{
    const Palette& palette = paint.palette;
    const GroundPaint::GrassBands bands(palette);
    const RGBA tip = snowy() ? palette.grassTip : palette.grassLight;
    int x0 = c * map.tile;
    int y0 = r * map.tile;
    for (int y = y0; y < y0 + map.tile; ++y) {
        for (int x = x0; x < x0 + map.tile; ++x) {
            RGBA colour = bands.at(x, y);
            // About 2.5% of the pixels become dark specks and 1.5% light tips.
            double speckle = GroundPaint::hash(x, y, 11);
            if (speckle < 0.025)
                colour = palette.grassDark;
            else if (speckle > 0.985)
                colour = tip;
            // Pale patches, wider than high because x is divided by 9 and y by 4. The colour test
            // leaves dark pixels showing through the snow.
            if (snowy() && colour != palette.grassDark && Noise::value(x / 9.0, y / 4.0, 5) > 0.72)
                colour = palette.grassLight;
            canvas.set(x, y, colour);
        }
    }
}

}
