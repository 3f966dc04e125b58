#pragma once

#include <cstdint>
#include <optional>

namespace dioravel::KeyMap {

// The scenes' key code of an X key symbol (arrows, A, S, D, W, C, Tab, either Shift); none for a
// key the scenes do not read.
std::optional<std::uint16_t> keyCode(unsigned long keySymbol);

// The scenes' modifier bits of an X modifier state (Shift is the only one they read).
std::uint32_t modifierFlags(unsigned int state);

inline constexpr std::uint16_t shiftKey = 56;

}
