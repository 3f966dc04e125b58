// Which voices render as a lone sine: those whose other parts have faded past hearing.
#include "core/Sound/VoicePool.h"

#include "core/Sound/SoundLanes.h"

namespace dioravel {

namespace {

// How far a voice's faded part reaches, times its aux: the bell's and the electric piano's
// modulation (radians, plus the piano's second partial), the kick's and the tom's noise.
double fadedReach(Inst inst)
{
    switch (inst) {
    case Inst::bell:
        return 2.4;
    case Inst::epiano:
        return 1.6 + 0.2;
    case Inst::kick:
        return 0.4;
    case Inst::tom:
        return 0.3;
    default:
        return 0;
    }
}

}

double VoicePool::plainSineLevel(Inst inst)
{
    switch (inst) {
    case Inst::kick:
        return 1.3;
    case Inst::epiano:
    case Inst::tick:
        return 0.8;
    default:
        return 1;
    }
}

double VoicePool::sineLevel(const Voice& voice)
{
    if (voice.inst == Inst::tick)
        return plainSineLevel(voice.inst);
    const double reach = fadedReach(voice.inst);
    const bool falling = voice.inc != voice.incFloor && (voice.inst == Inst::kick || voice.inst == Inst::tom);
    if (reach == 0 || falling || !(magnitude(voice.aux) * reach < 0x1p-24))
        return 0;
    return plainSineLevel(voice.inst);
}

}
