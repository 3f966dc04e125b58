#pragma once

#include "core/HalfWorld/Foundation/PaintContext.h"
#include "core/HalfWorld/Judgement/GroundTheme.h"
#include "core/HalfWorld/Judgement/Liquids.h"
#include "core/HalfWorld/MapGen/WorldMap.h"
#include "core/Primitives/Canvas.h"
#include "platform/base/Result.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace dioravel {

class SeededRNG;

// Paints the whole ground of one top-down map into one canvas of cols x tile by rows x tile
// pixels, one canvas pixel per world pixel, in a fixed order of passes, in the colours of the paint
// context it is given; the snowy look of the painters follows the map's own spec. Every painter
// paints in place and clips.
struct GroundRenderer {
    WorldMap map;
    PaintContext paint;

    // A baked world shows its own picture, so the renderer keeps none.
    GroundRenderer(WorldMap map, PaintContext paint);

    // The painted ground, read-only: a caller that draws over it draws on a copy. The village's
    // ground comes from its own painter and is the same canvas for every village map. Fails for a
    // map whose masks do not match its size, whose canvas would be too large, or for the village
    // while its painter is not registered.
    Result<std::shared_ptr<const Canvas>> render() const;

    // Painters of one tile (column c, row r).
    void grass(Canvas& canvas, int c, int r) const;
    void face(Canvas& canvas, int c, int r) const;
    void stairs(Canvas& canvas, int c, int r) const;
    void water(Canvas& canvas, int c, int r) const;
    void deck(Canvas& canvas, int c, int r) const;
    void iceSheet(Canvas& canvas, int c, int r) const;
    void cobble(Canvas& canvas, int c, int r) const;
    void cliff(Canvas& canvas, int c, int r) const;
    void edges(Canvas& canvas, int c, int r) const;
    // One tile-high quay lip whose outer column is x, rows y ... y + tile - 1; facing is -1 when
    // the water lies left of x and +1 when it lies right. The lip grows away from the water.
    void shoreLip(Canvas& canvas, int x, int y, int facing) const;

    // Whole-canvas passes.
    void hdElevation(Canvas& canvas) const;

    // The paving of a generated map: cobblestones over the paved tiles, fraying into earth at the
    // paving's edge; on a snowy world trodden snow trails instead.
    void hdCobbles(Canvas& canvas) const;
    void snowTrails(Canvas& canvas) const;

    // The liquids of a generated map: a smooth wet mask from the water and bridge tiles, each wet
    // pixel in the world's liquid kind, banks on the dry pixels near it, and on ponds and swamps
    // lily pads, bubbles and reeds. Bridges are never repainted; a map without water is untouched.
    void hdLiquids(Canvas& canvas) const;
    // One flag per canvas pixel, row-major.
    std::vector<bool> wetMask() const;
    // The chamfer distance in pixels from every pixel to the nearest pixel of the other kind: for
    // a wet pixel its distance to the shore, for a dry one its distance to the liquid. 1000000 / 3
    // everywhere when all pixels are of one kind.
    static std::vector<float> distance(const std::vector<bool>& wet, int width, int height);
    // The plain grass of a pixel, with the colour grade's blade pattern.
    RGBA landFill(int x, int y) const;
    // The colour of one liquid pixel depth pixels from the shore, for the liquid noise seed.
    static RGBA liquidPixel(Liquids::Kind kind, int x, int y, double depth, std::int64_t seed, const PaintContext& paint);
    // The ordered dither threshold of a pixel: 0, 0.5 on even rows, 0.75, 0.25 on odd rows.
    static double ditherThreshold(int x, int y);
    // One lily pad centred on (x, y); two draws.
    void lilyPad(Canvas& canvas, int x, int y, SeededRNG& rng) const;
    // The reed clumps along the waterline of the whole map; across is the distance field.
    void reeds(Canvas& canvas, const std::vector<float>& across, SeededRNG& rng) const;

    // The grade of a generated map's open ground by its theme and grass mode, and the shading of
    // its wall faces with moss at their feet and ivy from brick tops.
    void hdTexture(Canvas& canvas) const;
    void hdWalls(Canvas& canvas) const;

    // The sand of one tile: only pixels whose blurred sand value passes 0.5.
    void sand(Canvas& canvas, int c, int r) const;
    // The blurred sand value of a pixel, with a little noise on the edge.
    double sandField(int x, int y) const;
    // On plan-built arctic and baked maps: rounded shorelines and lips where upper ground lies
    // below lower ground. Without a plan, nothing.
    void planEdges(Canvas& canvas) const;
    // Replaces square tile shores by a smooth, noise-broken line with foam and shade: first the
    // tile-edge pixels are pulled back from the shore, then the pixels across the smooth line are
    // re-textured from the nearest tile of their side.
    void roundShores(Canvas& canvas) const;
    void pullBackShores(Canvas& canvas) const;
    void reEdgeShores(Canvas& canvas) const;

    // The last pass of a generated map: plaza, wall openings, tufts at the wall foot, then the
    // snowy scatter or the theme's scatter, then the decals. One generator per render.
    void generatedDetails(Canvas& canvas) const;
    // The arctic map's fixed plaza and windows, tufts and snowy scatter, the same every render.
    void arcticDetails(Canvas& canvas) const;
    // A grass tuft whose blades stand on row y, centred near column x.
    void tuft(Canvas& canvas, int x, int y, bool big) const;
    // A drain outlet in tile (c, r).
    void drain(Canvas& canvas, int c, int r) const;
    // A square window of 10 x 10 pixels from (x, y).
    void window(Canvas& canvas, int x, int y) const;
    // An arched window 14 pixels wide from column x, filling rows y + 1 ... y + 14.
    void archWindow(Canvas& canvas, int x, int y) const;
    // Tufts, pebbles and drifts on untouched plain snowy ground.
    void snowScatter(Canvas& canvas, SeededRNG& rng, double density) const;
    // A brick town square centred on (cx, cy) in world pixels.
    void plaza(Canvas& canvas, int cx, int cy) const;
    // Paints a detail whose spot is world pixel (x, y), except on and right around the map's
    // plaza, which keeps its paving clear.
    void offPlaza(Canvas& canvas, int x, int y, const std::function<void()>& detail) const;
    // Clumps, flowers, dry tufts and pebbles over the open ground of a world that is not snowy.
    void hdScatter(Canvas& canvas) const;
    // The cover one scatter try at (x, y) paints for its roll in [0, 1).
    void scatterItem(Canvas& canvas, int x, int y, double roll, SeededRNG& rng) const;
    // Up to two small details per open tile, by the world's ground theme.
    void hdDecals(Canvas& canvas) const;
    // The decal a roll in [0, 1.45) picks on open ground of a theme; past the last band, none.
    void decal(Canvas& canvas, int x, int y, GroundTheme theme, double roll, SeededRNG& rng) const;
    // The decal of a cobbled tile whose roll is below 0.25.
    void cobbleDecal(Canvas& canvas, int x, int y, GroundTheme theme, SeededRNG& rng) const;
    // A stone seen from above, lit from the upper left; big ones may carry moss.
    void stone(Canvas& canvas, int x, int y, SeededRNG& rng, bool big) const;

    // The largest canvas side the renderer makes, in pixels.
    static constexpr int maxSide = 16384;

private:
    bool generated() const { return map.theme.spec.layout == WorldSpec::Layout::generated; }
    bool snowy() const { return map.theme.spec.snow; }
    Tile at(int c, int r) const { return map.tiles[std::size_t(r)][std::size_t(c)]; }
    bool isAt(int c, int r, Tile kind) const { return map.contains(c, r) && at(c, r) == kind; }
    bool sandNear(int c, int r) const;
    // Land or water: the tiles whose shores are rounded.
    bool isShoreKind(int c, int r) const;
    // Marked in the cobble mask and land or a bridge; false outside the map.
    bool paved(int c, int r) const;
    void basePass(Canvas& canvas) const;
    void paintTile(Canvas& canvas, int c, int r) const;
    void brickFace(Canvas& canvas, int c, int r) const;
    void wallFootTufts(Canvas& canvas, SeededRNG& rng, bool snowy) const;
};

}
