#pragma once

#include "platform/stage/Color.h"
#include "platform/stage/Geometry.h"
#include "platform/stage/Texture.h"

#include <functional>

namespace dioravel {

// What lies under a scene's window in a screen rectangle, and a colour for when nothing can be
// read.
struct ErrandSnapshot {
    TexturePtr texture; // null when the pixels under the window cannot be read
    Color fallback;
};

// A wallpaper scene that can host a Desktop errand: the runner carries Desktop items over it while
// the scene's own avatar stands aside. Screen points are global, y up. Main thread only.
class ErrandScene {
public:
    virtual ~ErrandScene() = default;

    virtual Rect screenRect() const = 0;
    // Screen points per art pixel.
    virtual double artScale() const = 0;
    // Where the scene's own avatar stands.
    virtual Point avatarScreenPoint() const = 0;
    // Hides and stops the scene's avatar while the runner shows its own.
    virtual void beginErrand() = 0;
    // Shows the avatar again and lets it go on.
    virtual void endErrand() = 0;
    virtual ErrandSnapshot snapshot(const Rect& screenRect) const = 0;

    // The scene's last frame inside a screen rectangle, as its window showed it; set by the
    // window that shows the scene, null before. snapshot() answers with it.
    std::function<TexturePtr(const Rect& screenRect)> lastFrame;

protected:
    ErrandSnapshot lastFrameOr(const Rect& screenRect, Color fallback) const
    {
        return { lastFrame ? lastFrame(screenRect) : nullptr, fallback };
    }
};

}
