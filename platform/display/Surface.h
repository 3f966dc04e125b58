#pragma once

#include "platform/stage/Renderer.h"

#include <optional>
#include <span>

namespace dioravel {

// Where a view's frames go: a window's pixels in the form the screen takes them, so the
// renderer writes straight into them.
class Surface {
public:
    virtual ~Surface() = default;

    // A buffer of the view's pixel size for the next frame, or nothing while the screen still
    // reads the previous one (the frame is then skipped). It says whether it still holds the
    // last frame drawn into it, untouched.
    virtual std::optional<DeviceBuffer> beginFrame() = 0;
    // Shows the boxes of the buffer of the last beginFrame that the frame changed; not called
    // for a frame that changed nothing.
    virtual void endFrame(std::span<const PixelBox> changed) = 0;
};

}
