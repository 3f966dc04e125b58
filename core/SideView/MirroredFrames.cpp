/*
 * Makes the mirrored textures once, at construction, and finds them again by a linear search for
 * the original frame's pointer.
 */
#include "core/SideView/MirroredFrames.h"

#include "platform/image/Orientation.h"

#include <algorithm>

namespace dioravel {

MirroredFrames::MirroredFrames(const AvatarSet& set)
{
    constexpr int mirrors = 2;
    for (const AvatarFrames& frames : set.anims) {
        for (const TexturePtr& frame : frames) {
            // A frame shared by several animations is mirrored once, because of() already finds it
            // the second time.
            if (frame && !of(frame))
                m_made.emplace_back(frame, Texture::make(Orientation::upright(frame->image(), mirrors), frame->filtering()));
        }
    }
}

const TexturePtr* MirroredFrames::of(const TexturePtr& frame) const
{
    auto made = std::find_if(m_made.begin(), m_made.end(), [&](const auto& pair) { return pair.first == frame; });
    return made == m_made.end() ? nullptr : &made->second;
}

}
