#pragma once

#include "core/HalfWorld/Foundation/PropArt.h"
#include "core/HalfWorld/MapGen/WorldMap.h"
#include "core/HalfWorld/Scene/BlockerRows.h"
#include "core/Primitives/Canvas.h"
#include "platform/stage/Geometry.h"

#include <memory>
#include <optional>
#include <vector>

namespace dioravel {

// A placed picture that can hide the avatar: its canvas, top-left corner and foot line.
struct Occluder {
    std::shared_ptr<const Canvas> canvas;
    int x = 0;
    int y = 0;
    double feet = 0;
};

// A spot worth looking at, for the start position.
struct SalientItem {
    Point point;
    double weight = 0;
    // One of the features the world's spec asks for: the start view holds as many as it can.
    bool asked = false;
};

struct Landmark {
    Point feet;
    int height = 0;
};

// The collision model of a top-down scene over its tile map, in world pixels (y down): where the
// avatar may stand (walkable), where it would be mostly hidden (hidden), the feet test and the
// sliding mover. Sizes scale with the map: k = tile / 16, or the fixed half sizes of a baked map.
class WalkGrid {
public:
    using Grid = std::vector<std::vector<bool>>;

    explicit WalkGrid(std::shared_ptr<const WorldMap> map);

    const WorldMap& map() const { return *m_map; }
    // 0.5 on a baked map, else tile / 16.
    double scale() const { return m_scale; }
    bool isBaked() const { return m_map->baked != nullptr; }
    // Half extents of the feet box.
    Size feetHalf() const;

    // Filled by prop placement before the grids are built.
    std::vector<Rect> blockers;
    std::vector<Occluder> occluders;
    std::vector<std::pair<Rect, double>> artRects; // picture above the foot line, foot y
    std::vector<SalientItem> salientItems;
    std::optional<Landmark> landmark;

    Grid walkable;
    Grid hiddenTiles;

    // The tile under a point (truncating toward zero); none outside the map.
    std::optional<Tile> tileAt(Point p) const;
    // The tile's column and row; none outside the map.
    std::optional<std::pair<int, int>> cellAt(Point p) const;
    // 0 for lower and bridge, 1 for upper, none for every other kind and outside the map.
    std::optional<int> levelAt(Point p) const;
    bool isWalkable(int c, int r) const;
    // Outside the grid counts as not hidden.
    bool isHidden(int c, int r) const;
    static Point centre(int c, int r, int tile) { return { (c + 0.5) * tile, (r + 0.5) * tile }; }
    Point centre(int c, int r) const { return centre(c, r, m_map->tile); }

    // Walkable: land, stairs or bridge whose test rectangle touches no blocker.
    void buildWalkable();
    // Hidden: more than half of the body's samples on the tile's centre are covered by an
    // occluder whose foot line lies lower. bodyBox is the full body size.
    void buildHiddenTiles(Size bodyBox);

    // Whether the feet may stand at p on the level.
    bool free(Point p, int level) const;
    // Moves pos by d, or slides along the obstacle; true when it moved.
    bool slide(Point& pos, int level, Point d) const;
    // Moves pos onto the nearest standable, unhidden tile when it is not on one; sets level.
    void settleSpawn(Point& pos, int& level) const;
    // Whether the feet could stand at p on the level of its own tile.
    bool standable(Point p, int level) const;
    // The start spot of a generated map near what is most worth seeing in a window of
    // sceneSize; none when nothing is.
    std::optional<Point> salientSpawn(Size sceneSize, bool lava) const;

    void addOccluder(const PropArt& art, double x, double y);

private:
    // A pre-rendered map: a sample is covered where the picture's depth is deeper than the feet.
    void buildBakedHiddenTiles(int bw, int bh, int stepX, int stepY);

    std::shared_ptr<const WorldMap> m_map;
    double m_scale;
    // The blockers as buildWalkable found them, by row; the feet test asks every blocker while
    // their number differs.
    BlockerRows m_blockerRows;
};

}
