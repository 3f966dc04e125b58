#pragma once

#include "platform/stage/Damage.h"

#include <cstdint>
#include <span>
#include <vector>

namespace dioravel {

// The boxes of a frame as the screen is told them. Boxes near one another go as one box around
// them where that adds few pixels no box holds: each box is a request the display server answers
// (a put, a damaged rectangle), which costs it far more than copying a few hundred pixels more (the
// X server spends ~2.5 k instructions on a put of a small box). The pixels a frame leaves as they
// were are the same on the screen, so showing some of them again changes nothing. The boxes given
// do not overlap; boxes made may.
class ShownBoxes {
public:
    // The most pixels a merge may add that no box given holds.
    static constexpr std::int64_t slack = 1024;
    // How many of the latest boxes made a box given may join: boxes come by rows from the top, so
    // the near ones are the latest.
    static constexpr std::size_t window = 6;

    // The boxes to show for `changed`; valid until the next call.
    std::span<const PixelBox> merge(std::span<const PixelBox> changed);

private:
    std::vector<PixelBox> m_boxes;
    // The pixels of the boxes given that each box made holds.
    std::vector<std::int64_t> m_held;
};

}
