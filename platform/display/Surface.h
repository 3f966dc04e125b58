#pragma once

#include "platform/stage/Renderer.h"

#include <optional>

namespace dioravel {

// Where a view's frames go: a window's pixels in the form the screen takes them, so the
// renderer writes straight into them.
class Surface {
public:
    virtual ~Surface() = default;

    // A buffer of the view's pixel size for the next frame, or nothing while the screen still
    // reads the previous one (the frame is then skipped).
    virtual std::optional<DeviceBuffer> beginFrame() = 0;
    // Shows what was rendered into the buffer of the last beginFrame.
    virtual void endFrame() = 0;
};

}
