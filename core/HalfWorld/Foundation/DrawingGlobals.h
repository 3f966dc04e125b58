#pragma once

#include "core/HalfWorld/Foundation/Palette.h"

// The palette and snow flag every painter of the top-down worlds reads. They are switched together
// with Theme::current (see Theme::makeCurrent and ThemeSwitch), on the drawing thread, unlocked.
namespace dioravel::Pal {

extern Palette p;
extern bool snow;

}
