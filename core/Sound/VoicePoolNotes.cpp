// A note's start: the voice it claims, set up by its instrument's recipe of envelope, pitch and filter.
#include "core/Sound/VoicePool.h"

#include "core/Sound/InstrumentRecipe.h"
#include "core/Sound/SoundMath.h"

#include <algorithm>

namespace dioravel {

Voice& VoicePool::claim()
{
    Voice* quietest = nullptr;
    for (Voice& v : m_voices) {
        if (!v.active)
            return v;
        if (!quietest || v.env * v.amp < quietest->env * quietest->amp)
            quietest = &v;
    }
    return *quietest;
}

void VoicePool::noteOn(double bpm, Inst inst, int note, double velocity, double steps, int track, double pan)
{
    const double sr = m_sr;
    auto attack = [sr](double seconds) { return 1 / std::max(1.0, seconds * sr); };
    auto decay = [sr](double tau) { return expOf(-1 / (tau * sr)); };
    auto onePole = [sr](double hz) { return 1 - expOf(-twoPi * hz / sr); };

    Voice& v = claim();
    const int claimed = int(&v - m_voices.data());
    forget(&claimed, 1);
    double inc = 440 * powOf(2.0, (note - 69) / 12.0) / sr;
    int gateSamples = int(steps * 60 / bpm * 0.25 * sr); // truncated to whole samples
    PanGains gains = panGains(pan);
    v = Voice {};
    v.active = true;
    v.track = track;
    v.inst = inst;
    v.inc = inc;
    v.amp = velocity;
    v.gl = gains.left;
    v.gr = gains.right;

    // Gated instruments are released after the note's length; the others decay on their own.
    const InstrumentRecipe& r = recipeOf(inst);
    v.attackInc = attack(r.attack);
    if (r.hold > 0)
        v.holdMul = decay(r.hold);
    if (r.release > 0) {
        v.gate = gateSamples;
        v.releaseMul = decay(r.release);
    }
    if (r.detune > 0)
        v.inc2 = r.detune * inc;
    if (r.freeSecondPhase)
        v.ph2 = m_rng.next();
    if (r.brightness > 0)
        v.auxMul = decay(r.brightness); // the second envelope falls from its start at 1
    else
        v.aux = 0;
    if (r.cutoff > 0)
        v.cut = onePole(r.cutoff);
    if (r.fixedHz > 0)
        v.inc = r.fixedHz / sr;
    if (r.pitchFall > 0)
        v.pitchMul = decay(r.pitchFall);
    if (r.floorHz > 0)
        v.incFloor = r.floorHz / sr;
    if (r.floorOfNote > 0)
        v.incFloor = r.floorOfNote * inc;
    if (r.sawBend) {
        v.bend = expOf(3.6 * ((2 * v.ph - 1) + (2 * v.ph2 - 1)));
        v.bendStep = expOf(7.2 * (v.inc + v.inc2));
    }
}

}
