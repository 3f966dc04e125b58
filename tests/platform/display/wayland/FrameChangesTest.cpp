#include "platform/display/wayland/FrameChanges.h"

#include <gtest/gtest.h>

namespace dioravel {
namespace {

// Frames 1 to 4 changed one box each; three are kept.
TEST(FrameChanges, GivesWhatChangedSinceAHeldFrameWhileItIsKept)
{
    const PixelBox boxes[] = { { 0, 0, 1, 1 }, { 1, 1, 2, 2 }, { 2, 2, 3, 3 }, { 3, 3, 4, 4 } };
    FrameChanges changes(3);
    for (std::uint64_t frame = 1; frame <= 4; ++frame)
        EXPECT_EQ(changes.add({ &boxes[frame - 1], 1 }), frame);
    struct Case {
        std::uint64_t held;
        std::optional<std::vector<PixelBox>> since;
    };
    const Case cases[] = {
        { 4, std::vector<PixelBox> {} },
        { 3, std::vector<PixelBox> { boxes[3] } },
        { 1, std::vector<PixelBox> { boxes[1], boxes[2], boxes[3] } },
        // Frame 1's own change is gone, but a buffer holding frame 1 does not need it.
        { 0, std::nullopt },
        // Newer than any frame: nothing to trust.
        { 5, std::nullopt },
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.held);
        EXPECT_EQ(changes.since(each.held), each.since);
    }
    // Once frame 2's change is dropped, a buffer holding frame 1 needs a whole copy.
    changes.add({});
    EXPECT_EQ(changes.since(1), std::nullopt);
    EXPECT_EQ(changes.since(2), (std::vector<PixelBox> { boxes[2], boxes[3] }));
}

}
}
