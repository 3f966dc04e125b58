#pragma once

#include "platform/stage/Node.h"
#include "platform/stage/SpriteNode.h"

#include <array>
#include <memory>

namespace dioravel {

struct WorldPaintContext;
struct WorldSpec;

// The foreground strip on screen: two copies attached to the camera along the bottom of the view,
// moving left at 0.3 of the camera's speed so they repeat without a seam, and shifted up or down
// by at most 8 as the camera moves over the world.
class ForegroundLayer {
public:
    static constexpr double z = 20500;
    static constexpr double parallax = 0.3;
    static constexpr double verticalFollow = 0.06;
    static constexpr double verticalCap = 8;
    static constexpr int extraWidth = 96;
    static constexpr int minHeight = 28;

    // The strip for a view: 96 wider than it, a fifth of its height (truncated), at least 28.
    static Size stripSize(Size view);
    // The two copies' positions relative to the camera, for a strip repeating every `period`.
    static std::array<Point, 2> placement(Point camera, Size view, double mapHeight, double period);

    // Paints the strip of the world and adds both copies to the camera.
    ForegroundLayer(const WorldSpec& spec, const WorldPaintContext& paint, Size view, Node& camera);
    void update(Point camera, Size view, double mapHeight);
    const std::array<std::shared_ptr<SpriteNode>, 2>& copies() const { return m_copies; }

private:
    std::array<std::shared_ptr<SpriteNode>, 2> m_copies;
    double m_period = 0;
};

}
