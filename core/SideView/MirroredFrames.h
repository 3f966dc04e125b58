#pragma once

#include "core/World/AvatarSet.h"
#include "platform/stage/Texture.h"

#include <utility>
#include <vector>

namespace dioravel {

// Mirrored copies of an avatar's frames. An avatar facing west shows its mirrored frame drawn as
// it is, which the stage draws a texel per pixel, rather than its frame drawn mirrored, whose
// texels it samples again for each frame shown.
class MirroredFrames {
public:
    MirroredFrames() = default;
    // Every frame of the set mirrored at once, so that showing one never waits for its copy.
    explicit MirroredFrames(const AvatarSet& set);

    // The mirrored copy of a frame of the set; none for any other.
    const TexturePtr* of(const TexturePtr& frame) const;

private:
    std::vector<std::pair<TexturePtr, TexturePtr>> m_made;
};

}
