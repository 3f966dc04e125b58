/*
 * Mirrors an animation by redrawing each frame onto a new canvas.
 */
#include "core/HalfWorld/Foundation/PropAnim.h"

namespace dioravel {

PropAnim PropAnim::flipped() const
{
    PropAnim out = *this;
    for (auto& [name, frames] : out.states) {
        for (std::shared_ptr<Canvas>& frame : frames) {
            // The copied map still shares its canvases with this object, so mirroring in place
            // would alter the original.
            auto mirrored = std::make_shared<Canvas>(frame->width(), frame->height());
            mirrored->draw(*frame, 0, 0, true);
            frame = std::move(mirrored);
        }
    }
    out.facesRight = !facesRight;
    return out;
}

}
