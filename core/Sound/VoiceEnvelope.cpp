// Whether a voice's envelope is steady through a pass.
#include "core/Sound/VoiceEnvelope.h"

namespace dioravel {

double stepPower(double mul, int frames)
{
    double power = 1, factor = mul;
    for (int n = frames; n > 0; n >>= 1) {
        if (n & 1)
            power *= factor;
        factor *= factor;
    }
    return power;
}

bool steadyThrough(const Voice& voice, int frames, double longestPower)
{
    if (voice.stage < 2 && voice.gate != Voice::neverReleased && voice.gate <= frames)
        return false;
    if (voice.stage == 0) // a frame past the pass's last leaves room for every sum's rounding
        return voice.env + (frames + 1) * voice.attackInc < 1;
    const double mul = stepOf(voice);
    if (mul > 1)
        return false;
    const double floor = VoicePool::silence * (1 + 1e-9);
    return voice.env * longestPower > floor || voice.env * stepPower(mul, frames) > floor;
}

}
