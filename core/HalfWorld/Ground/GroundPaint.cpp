#include "core/HalfWorld/Ground/GroundPaint.h"

#include "platform/base/Log.h"

#include <string>

namespace dioravel::GroundPaint {

RGBA grassBase(const Palette& palette, int x, int y)
{
    double n = 0.7 * Noise::value(x / 22.0, y / 22.0, 3) + 0.3 * Noise::value(x / 7.0, y / 7.0, 4);
    if (n < 0.38)
        return palette.grass;
    if (n < 0.62)
        return palette.grassMid;
    return palette.grass.mix(palette.grassLight, 0.6);
}

void notPaintedYet(std::string_view pass)
{
    if (Log::debugEnabled())
        Log::topic("ground", std::string(pass) + ": not painted yet");
}

}
