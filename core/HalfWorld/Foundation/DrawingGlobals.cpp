#include "core/HalfWorld/Foundation/DrawingGlobals.h"

#include "core/Primitives/Canvas.h"

namespace dioravel::Pal {

constinit thread_local Palette p = Palette::village;
constinit thread_local bool snow = false;

}

namespace dioravel {

void darken(Canvas& canvas, int x, int y, double amount)
{
    if (!canvas.contains(x, y) || !(amount > 0))
        return;
    RGBA& pixel = canvas.px[std::size_t(y) * std::size_t(canvas.width()) + std::size_t(x)];
    RGBA shaded = Pal::snow ? pixel.mix(Pal::p.coldShadow, amount * 1.1) : pixel.scaled(1 - amount);
    pixel = { shaded.r, shaded.g, shaded.b, pixel.a };
}

}
