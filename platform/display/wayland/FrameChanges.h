#pragma once

#include "platform/stage/Damage.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

namespace dioravel {

// The changed boxes of the latest frames, numbered from 1: what a buffer that got an older frame
// needs to show the newest.
class FrameChanges {
public:
    // How many of the latest frames are kept.
    explicit FrameChanges(std::size_t kept);

    // Records the next frame's boxes and gives its number.
    std::uint64_t add(std::span<const PixelBox> changed);
    std::uint64_t newest() const { return m_newest; }
    // The boxes changed after frame `held` up to the newest; nothing when only a whole copy will
    // do (`held` 0, for a buffer that got no frame, or too old to be kept).
    std::optional<std::vector<PixelBox>> since(std::uint64_t held) const;

private:
    std::size_t m_kept;
    std::uint64_t m_newest = 0;
    std::deque<std::vector<PixelBox>> m_frames;
};

}
