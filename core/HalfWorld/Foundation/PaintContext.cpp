/*
 * Picks the drawing colours out of a world's spec and shades single canvas pixels with them.
 */
#include "core/HalfWorld/Foundation/PaintContext.h"

#include "core/HalfWorld/Foundation/WorldSpec.h"
#include "core/Primitives/Canvas.h"

namespace dioravel {

PaintContext PaintContext::of(const WorldSpec& spec)
{
    return { spec.palette, spec.snow };
}

void darken(Canvas& canvas, int x, int y, double amount, const PaintContext& paint)
{
    // Written as a negated test so that a NaN amount is turned away too; amount <= 0 would let it
    // through.
    if (!canvas.contains(x, y) || !(amount > 0))
        return;
    RGBA& pixel = canvas.px[std::size_t(y) * std::size_t(canvas.width()) + std::size_t(x)];
    RGBA shaded = paint.snow ? pixel.mix(paint.palette.coldShadow, amount * 1.1) : pixel.scaled(1 - amount);
    pixel = { shaded.r, shaded.g, shaded.b, pixel.a };
}

}
