/*
 * Searches the whole list for an origin at exactly (0, 0), so the primary need not come first.
 */
#include "platform/display/Screen.h"

namespace dioravel {

double primaryHeight(std::span<const Screen> screens)
{
    for (const Screen& screen : screens) {
        if (screen.frame.x == 0 && screen.frame.y == 0)
            return screen.frame.height;
    }
    return screens.empty() ? 0 : screens.front().frame.height;
}

}
