#pragma once

#include <cstdint>

namespace dioravel {

// A key as the scenes think of it: the display maps its keyboard to these codes
// (left arrow 123, right 124, down 125, up 126, A 0, S 1, D 2, W 13, C 8, Tab 48).
struct KeyEvent {
    std::uint16_t keyCode = 0;
    bool isRepeat = false;
    // Modifier bits; shift is 0x20000.
    std::uint32_t modifierFlags = 0;

    static constexpr std::uint32_t shiftFlag = 0x20000;
};

}
