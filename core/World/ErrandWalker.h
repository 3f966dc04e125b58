#pragma once

#include "core/World/Tint.h"
#include "platform/stage/Geometry.h"
#include "platform/stage/Texture.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace dioravel {

// What of the world stands in front of the avatar around it: the overlay, drawn above the whole
// world, hides the avatar there as the world would.
struct ErrandCover {
    Rect frame; // global screen points, y up
    int width = 0;
    int height = 0;
    // One byte a pixel, rows from the top: 255 where the world is wholly in front, 0 where not.
    std::vector<std::uint8_t> alpha;
};

// Where a scene's own avatar stands during an errand walk, as the runner's overlay draws it.
struct ErrandPose {
    Point feet; // global screen point
    TexturePtr texture;
    bool flip = false; // drawn mirrored
    int side = 1; // -1 when the avatar last faced left
    std::optional<ErrandCover> cover;
    // The world's light on its avatar, which the overlay lays on its drawing of it too.
    Tint tint;
};

// A scene whose own avatar walks a Desktop errand inside its world. Screen points are global,
// y up. Each walk's callback runs at most once: on arrival or when the walk is finished early.
// Main thread only.
class ErrandWalker {
public:
    virtual ~ErrandWalker() = default;

    virtual void errandWalk(Point screenPoint, bool carrying, bool run, std::function<void()> done) = 0;
    virtual ErrandPose errandPose() const = 0;
    // The pose's feet and tint alone, for a step that draws nothing: without the cover's cost.
    virtual Point errandFeet() const = 0;
    virtual Tint errandTint() const = 0;
    // Stops the walk under way at once and calls its callback.
    virtual void finishErrandWalk() = 0;
    virtual void walkErrandHome(bool run, std::function<void()> done) = 0;
    // Negative faces left, anything else right; at once, without a turn.
    virtual void faceErrandSide(int side) = 0;
    // A view whose scene runs an errand is never paused.
    virtual bool errandActive() const = 0;
};

}
