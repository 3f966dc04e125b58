#pragma once

#include "platform/display/x11/PixelRect.h"
#include "platform/display/x11/XTypes.h"

#include <span>

namespace dioravel {

// What the desktop says about one window in the stacking order.
struct StackedWindow {
    enum class Kind { Normal,
        Dock,
        Desktop };

    // The child of the root that holds the window: a window manager's frame, or the window itself.
    XResourceId topLevel = 0;
    // Where its top-level frame lies, decorations included.
    PixelRect frame;
    // Mapped, and so are its frame and the frame's ancestors.
    bool viewable = false;
    // An input-only window draws nothing.
    bool drawn = true;
    Kind kind = Kind::Normal;
    bool hidden = false;
    bool fullscreen = false;
};

// Decides from a snapshot of the stacking order, without asking the server, whether a window can
// be seen.
namespace Occlusion {

// Whether the windows above the one held by `topLevel` in `stack` (bottom to top) hide all of
// `area`. A window missing from the stack counts as below all of it, as a desktop window is.
// Desktop windows hide nothing. A panel hides the strip it stands on, together with the windows
// beside it, but panels alone never hide a monitor. A fullscreen window hides its frame whatever
// its type.
bool covered(std::span<const StackedWindow> stack, XResourceId topLevel, const PixelRect& area);

}

}
