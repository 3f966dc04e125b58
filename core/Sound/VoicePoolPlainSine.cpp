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
    const InstrumentRecipe& recipe = recipeOf(voice.inst);
    if (voice.inst == Inst::tick)
        return recipe.plainSineLevel;
    // Most recipes have no part that fades: they leave before the voice's own numbers are read.
    if (recipe.fadedReach == 0)
        return 0;
    const bool falling = voice.inc != voice.incFloor && recipe.pitchFall > 0;
    if (falling || !(magnitude(voice.aux) * recipe.fadedReach < 0x1p-24))
        return 0;
    return recipe.plainSineLevel;
}

}
