// A note's start: the voice it claims and each instrument's recipe of envelope, pitch and filter.
#include "core/Sound/VoicePool.h"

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
    auto gated = [&](double release) {
        v.gate = gateSamples;
        v.releaseMul = decay(release);
    };
    auto brightness = [&](double tau) {
        v.aux = 1;
        v.auxMul = decay(tau);
    };
    switch (inst) {
    case Inst::pad:
        v.attackInc = attack(1.4);
        gated(1.8);
        v.inc2 = 1.0045 * inc;
        v.aux = 0;
        v.cut = onePole(1300);
        v.ph2 = m_rng.next();
        break;
    case Inst::strings:
        v.attackInc = attack(0.7);
        gated(1.3);
        v.inc2 = 0.997 * inc;
        v.aux = 0;
        v.cut = onePole(2200);
        v.ph2 = m_rng.next();
        break;
    case Inst::tremolo:
        v.attackInc = attack(0.4);
        gated(0.9);
        v.inc2 = 1.006 * inc;
        v.aux = 0;
        v.cut = onePole(2600);
        break;
    case Inst::pluck:
        v.attackInc = attack(0.002);
        v.holdMul = decay(0.32);
        brightness(0.12);
        break;
    case Inst::bell:
        v.attackInc = attack(0.002);
        v.holdMul = decay(1.5);
        v.inc2 = 3.5 * inc;
        brightness(0.35);
        break;
    case Inst::epiano:
        v.attackInc = attack(0.004);
        v.holdMul = decay(2.2);
        v.inc2 = inc;
        brightness(0.5);
        break;
    case Inst::piano:
        v.attackInc = attack(0.003);
        v.holdMul = decay(1.8);
        brightness(0.4);
        break;
    case Inst::musicBox:
        v.attackInc = attack(0.002);
        v.holdMul = decay(1.1);
        brightness(0.15);
        break;
    case Inst::bassSoft:
        v.attackInc = attack(0.012);
        v.holdMul = decay(1.6);
        gated(0.15);
        v.aux = 0;
        break;
    case Inst::bassSaw:
        v.attackInc = attack(0.004);
        gated(0.07);
        v.inc2 = 1.008 * inc;
        brightness(0.12);
        v.bend = expOf(3.6 * ((2 * v.ph - 1) + (2 * v.ph2 - 1)));
        v.bendStep = expOf(7.2 * (v.inc + v.inc2));
        break;
    case Inst::brass:
        v.attackInc = attack(0.035);
        gated(0.25);
        v.inc2 = 1.005 * inc;
        brightness(0.25);
        break;
    case Inst::kick:
        v.attackInc = attack(0.001);
        v.holdMul = decay(0.32);
        brightness(0.004);
        v.inc = 170 / sr;
        v.pitchMul = decay(0.035);
        v.incFloor = 46 / sr;
        break;
    case Inst::snare:
        v.attackInc = attack(0.001);
        v.holdMul = decay(0.16);
        brightness(0.06);
        v.cut = onePole(1800);
        v.inc = 190 / sr;
        break;
    case Inst::clap:
        v.attackInc = attack(0.001);
        v.holdMul = decay(0.14);
        brightness(0.03);
        break;
    case Inst::hat:
    case Inst::openHat:
        v.attackInc = attack(0.0005);
        v.holdMul = decay(inst == Inst::hat ? 0.04 : 0.22);
        v.aux = 0;
        v.cut = onePole(7000);
        break;
    case Inst::shaker:
        v.attackInc = attack(0.012);
        v.holdMul = decay(0.06);
        v.aux = 0;
        v.cut = onePole(6000);
        break;
    case Inst::tick:
        v.attackInc = attack(0.0005);
        v.holdMul = decay(0.014);
        v.aux = 0;
        v.inc = 2300 / sr;
        break;
    case Inst::tom:
        v.attackInc = attack(0.001);
        v.holdMul = decay(0.45);
        brightness(0.01);
        v.pitchMul = decay(0.12);
        v.incFloor = 0.7 * inc;
        break;
    }
}

}
