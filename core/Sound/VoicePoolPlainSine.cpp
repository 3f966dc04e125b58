// Which voices render as a lone sine: those whose other parts have faded past hearing.
#include "core/Sound/VoicePool.h"

#include "core/Sound/InstrumentRecipe.h"
#include "core/Sound/SoundLanes.h"

namespace dioravel {

double VoicePool::plainSineLevel(Inst inst)
{
    return recipeOf(inst).plainSineLevel;
}

double VoicePool::sineLevel(const Voice& voice)
{
    if (voice.inst == Inst::tick)
        return plainSineLevel(voice.inst);
    const double reach = recipeOf(voice.inst).fadedReach;
    const bool falling = voice.inc != voice.incFloor && recipeOf(voice.inst).pitchFall > 0;
    if (reach == 0 || falling || !(magnitude(voice.aux) * reach < 0x1p-24))
        return 0;
    return plainSineLevel(voice.inst);
}

}
