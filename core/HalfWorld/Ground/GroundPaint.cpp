#include "core/HalfWorld/Ground/GroundPaint.h"

#include "platform/base/Log.h"

#include <string>

namespace dioravel::GroundPaint {

RGBA GrassBands::at(int x, int y) const
{
    double n = 0.7 * Noise::value(x / 22.0, y / 22.0, 3) + 0.3 * Noise::value(x / 7.0, y / 7.0, 4);
    if (n < 0.38)
        return low;
    return n < 0.62 ? middle : high;
}

void notPaintedYet(std::string_view pass)
{
    if (Log::debugEnabled())
        Log::topic("ground", std::string(pass) + ": not painted yet");
}

}
