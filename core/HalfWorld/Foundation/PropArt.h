#pragma once

#include "core/HalfWorld/Foundation/PropAnim.h"
#include "core/Primitives/Canvas.h"

#include <cassert>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dioravel {

// What every prop drawer returns and every placer positions. Placed at world point (x, y), the
// canvas pixel (footX, footY) stands on (x, y). Copies share one canvas.
struct PropArt {
    struct Shadow {
        double dx, dy, rx, ry; // centre offset from the foot (dy downward) and radii, in pixels
    };
    struct Blocker {
        double w, h; // a width of 0 blocks nothing
    };
    struct Point {
        int x, y;
        friend bool operator==(Point, Point) = default;
    };
    struct Area {
        double x, y, w, h; // top-left corner and size, world pixels
    };

    PropArt(std::shared_ptr<Canvas> canvas, int footX, int footY, Shadow shadow, Blocker blocker)
        : canvas(std::move(canvas))
        , footX(footX)
        , footY(footY)
        , shadow(shadow)
        , blocker(blocker)
    {
        assert(this->canvas);
    }

    // Fixed once made: a relit or changed picture is a new record.
    std::shared_ptr<Canvas> canvas;
    int footX;
    int footY;
    Shadow shadow;
    Blocker blocker;

    std::vector<Point> glow; // canvas pixels that light up
    std::vector<Point> nightGlow; // canvas pixels lit only after dark (window panes)
    double sway = 0;
    std::vector<Point> smoke; // canvas points where smoke rises
    std::optional<std::string> customKey;
    bool isCustom = false;
    bool natural = false;
    bool floats = false; // rides on water (boats, lily pads): never cut at a waterline
    std::optional<std::string> label; // the placing pass
    std::optional<PropAnim> anim;

    // The ground walkers cannot enter with the foot at (x, y): w x h with its top-left corner at
    // (x - w/2, y - h/2 - 1); nothing when the width is 0.
    std::optional<Area> blockedArea(double x, double y) const
    {
        if (blocker.w == 0)
            return std::nullopt;
        return Area { x - blocker.w / 2, y - blocker.h / 2 - 1, blocker.w, blocker.h };
    }
};

}
