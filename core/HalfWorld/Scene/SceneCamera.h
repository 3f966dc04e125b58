#pragma once

#include "platform/stage/CameraNode.h"
#include "platform/stage/Geometry.h"

#include <memory>

namespace dioravel {

// The camera of a top-down scene and where its view sits on the screen. By keyboard it eases
// after the avatar (or jumps, when exact); on autopilot it follows the avatar within a dead zone
// on whole device pixels, or stands still. It maps screen points (global, y up) to world points
// (y down) and back. Main thread only, like the scene.
class SceneCamera {
public:
    // One frame's aim: the avatar's feet in world pixels, how far the view looks ahead of them
    // (extra: the pre-rendered world's own lift), and how the camera moves this frame.
    struct Aim {
        Point feet;
        double lead = 0;
        double extra = 0;
        bool autopilot = false;
        bool snap = false;
        // An errand holds the camera still.
        bool hold = false;
    };

    // Moves the camera for a view of `view` scene units over a world of `world`.
    void aim(const Aim& aim, Size view, Size world);
    // The part of a view of this size the screen shows: all of it, less what lies outside the
    // visible frame when the frames are known; scene units.
    Rect shownView(Size view) const;

    // A screen point as a world point (y down) of a world this high, and back.
    Point toWorld(Point screen, double worldHeight) const;
    Point toScreen(Point world, double worldHeight) const;

    const std::shared_ptr<CameraNode> node = std::make_shared<CameraNode>();
    // The position the easing camera has reached, unrounded.
    Point floatPosition;
    // Jumps to its target every frame instead of easing.
    bool exact = false;
    // On autopilot the camera follows the avatar; else it stands where it was put.
    bool follow = true;
    // Device pixels per point of the screen the scene is on.
    double backingScale = 2;
    // The screen's frame and the part of it the desktop leaves free, in points; how many points
    // one scene unit spans.
    Rect screenFrame;
    Rect visibleFrame;
    double pointsPerPixel = 1;
};

}
