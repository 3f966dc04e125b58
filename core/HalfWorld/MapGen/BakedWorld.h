#pragma once

#include "core/HalfWorld/MapGen/MapPoint.h"
#include "core/HalfWorld/MapGen/Tile.h"

#include <functional>
#include <memory>
#include <vector>

namespace dioravel {

struct WorldSpec;

// A pre-rendered world as the map sees it. The scene owns the real ones and registers a source;
// until it does, no spec has a baked world.
class BakedWorld {
public:
    virtual ~BakedWorld() = default;

    // Pixels per tile side; a world that answers 0 or less is not used.
    virtual int tile() const = 0;
    // Pixels of the world picture.
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual MapPoint spawn() const = 0;
    virtual MapPoint focus() const = 0;
    // height / tile rows of width / tile tiles.
    virtual const std::vector<std::vector<Tile>>& tileGrid() const = 0;
    // Every walk-mask byte of the box is walkable; false once the box leaves the picture.
    virtual bool canStand(double x, double y, double halfWidth, double halfHeight) const = 0;

    using Source = std::function<std::shared_ptr<const BakedWorld>(const WorldSpec&)>;
    static void setSource(Source source);
    // The baked world of a spec whose layout is baked and whose folder loads; none otherwise.
    static std::shared_ptr<const BakedWorld> world(const WorldSpec& spec);
};

}
