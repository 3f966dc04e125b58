/*
 * Translates X key symbols and modifier state into the scenes' codes by searching a small constant
 * table. Letters stand there in both cases because Shift and Caps Lock change the symbol, and
 * Shift with Tab can arrive as XK_ISO_Left_Tab.
 */
#include "platform/display/x11/KeyMap.h"

#include "platform/stage/KeyEvent.h"

#include <X11/X.h>
#include <X11/keysym.h>

#include <array>
#include <utility>

namespace dioravel::KeyMap {

std::optional<std::uint16_t> keyCode(unsigned long keySymbol)
{
    static constexpr std::array<std::pair<unsigned long, std::uint16_t>, 18> table { {
        { XK_Left, 123 },
        { XK_Right, 124 },
        { XK_Down, 125 },
        { XK_Up, 126 },
        { XK_a, 0 },
        { XK_A, 0 },
        { XK_s, 1 },
        { XK_S, 1 },
        { XK_d, 2 },
        { XK_D, 2 },
        { XK_w, 13 },
        { XK_W, 13 },
        { XK_c, 8 },
        { XK_C, 8 },
        { XK_Tab, 48 },
        { XK_ISO_Left_Tab, 48 },
        { XK_Shift_L, shiftKey },
        { XK_Shift_R, shiftKey },
    } };
    for (auto [symbol, code] : table) {
        if (symbol == keySymbol)
            return code;
    }
    return std::nullopt;
}

std::uint32_t modifierFlags(unsigned int state)
{
    // Other bits are dropped, so Caps Lock does not count as Shift.
    return (state & ShiftMask) ? KeyEvent::shiftFlag : 0;
}

}
