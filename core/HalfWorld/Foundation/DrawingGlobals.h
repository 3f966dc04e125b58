#pragma once

#include "core/HalfWorld/Foundation/Palette.h"
#include "core/HalfWorld/Foundation/Theme.h"

// The palette and snow flag every painter of the top-down worlds reads, with Theme::current: the
// drawing state of the calling thread, so a world painted on a worker never disturbs the one the
// main thread draws. Change them only through a DrawingScope.
namespace dioravel::Pal {

extern constinit thread_local Palette p;
extern constinit thread_local bool snow;

}

namespace dioravel {

// Sets this thread's drawing state for a while and, when it goes out of scope, restores exactly the
// theme, palette and snow flag it found. Scopes nest; end them in the reverse order.
class DrawingScope {
public:
    // Draws this theme: it becomes current, with its palette and snow flag.
    explicit DrawingScope(const Theme& theme);
    // Draws with this palette and snow flag; the current theme stays.
    DrawingScope(const Palette& palette, bool snow);
    ~DrawingScope();
    DrawingScope(const DrawingScope&) = delete;
    DrawingScope& operator=(const DrawingScope&) = delete;

private:
    Theme m_keptTheme;
    Palette m_keptPalette;
    bool m_keptSnow;
};

}
