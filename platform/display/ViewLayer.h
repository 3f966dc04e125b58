#pragma once

#include "platform/stage/Damage.h"
#include "platform/stage/Renderer.h"

#include <span>
#include <vector>

namespace dioravel {

// Pixels a view draws over its scene at device resolution, such as the Desktop's icons. Each
// frame the view asks what the layer changed, puts the scene back under those boxes, and lets
// every layer draw over the boxes that frame shows.
class ViewLayer {
public:
    virtual ~ViewLayer() = default;
    // Adds the device boxes the layer changed since it was last asked: where things were and are.
    virtual void takeDamage(std::vector<PixelBox>& boxes) = 0;
    // Whether the layer has pixels inside any of the boxes.
    virtual bool covers(std::span<const PixelBox> boxes) const = 0;
    // Draws over the target inside the boxes, which do not overlap and hold the scene's pixels.
    virtual void draw(const DeviceBuffer& target, std::span<const PixelBox> boxes) = 0;
};

}
