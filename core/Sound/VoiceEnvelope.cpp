// Whether a voice's envelope is steady through a pass.
#include "core/Sound/VoiceEnvelope.h"

namespace dioravel {

bool steadyThrough(const Voice& voice, int frames)
{
    const double mul = stepOf(voice);
    if (voice.stage == 0 || mul > 1
        || (voice.stage == 1 && voice.gate != Voice::neverReleased && voice.gate <= frames))
        return false;
    double power = 1, factor = mul;
    for (int n = frames; n > 0; n >>= 1) {
        if (n & 1)
            power *= factor;
        factor *= factor;
    }
    return voice.env * power > VoicePool::silence * (1 + 1e-9);
}

}
