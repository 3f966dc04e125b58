#include "core/Sound/VoicePool.h"

#include "core/Sound/SoundMath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace dioravel {

namespace {

constexpr double twoPi = 2 * std::numbers::pi;
constexpr double turnsPerRadian = 1 / twoPi; // a product, not a division, in the sample loops

void wrap(double& phase)
{
    if (phase >= 1)
        phase -= 1;
}

}

int VoicePool::activeCount() const
{
    return int(std::count_if(m_voices.begin(), m_voices.end(), [](const Voice& v) { return v.active; }));
}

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
    auto decay = [sr](double tau) { return std::exp(-1 / (tau * sr)); };
    auto onePole = [sr](double hz) { return 1 - std::exp(-twoPi * hz / sr); };

    Voice& v = claim();
    double inc = 440 * std::pow(2.0, (note - 69) / 12.0) / sr;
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

template<Inst I>
double VoicePool::sample(Voice& v)
{
    auto advance = [&v] {
        v.ph += v.inc;
        wrap(v.ph);
    };
    auto advanceBoth = [&v] {
        v.ph += v.inc;
        wrap(v.ph);
        v.ph2 += v.inc2;
        wrap(v.ph2);
    };
    auto tri = [&v] { return 1 - 4 * std::abs(v.ph - 0.5); };
    double x = 0;
    if constexpr (I == Inst::pad || I == Inst::strings || I == Inst::tremolo) {
        double inc = v.inc;
        if constexpr (I == Inst::strings) {
            v.ph3 += 5.2 / m_sr;
            wrap(v.ph3);
            inc = v.inc * (1 + 0.0025 * sinTurns(v.ph3));
        }
        v.ph += inc;
        wrap(v.ph);
        v.ph2 += v.inc2;
        wrap(v.ph2);
        double s = (2 * v.ph - 1) + (2 * v.ph2 - 1);
        v.lp1 += (s - v.lp1) * v.cut;
        v.lp2 += (v.lp1 - v.lp2) * v.cut;
        double y = 0.5 * v.lp2;
        if constexpr (I == Inst::tremolo) {
            v.ph3 += 7 / m_sr;
            wrap(v.ph3);
            y *= 0.55 + 0.45 * sinTurns(v.ph3);
        }
        x = y * v.env;
    } else if constexpr (I == Inst::pluck) {
        advance();
        x = ((2 * v.ph - 1) * v.aux * 0.8 + tri()) * 0.7 * v.env;
        v.aux *= v.auxMul;
    } else if constexpr (I == Inst::bell) {
        advanceBoth();
        x = sinTurns(v.ph + 2.4 * v.aux * sinTurns(v.ph2) * turnsPerRadian) * v.env;
        v.aux *= v.auxMul;
    } else if constexpr (I == Inst::epiano) {
        advance();
        x = (0.8 * sinTurns(v.ph + 1.6 * v.aux * sinTurns(v.ph) * turnsPerRadian) + 0.2 * v.aux * sinTurns(2 * v.ph)) * v.env;
        v.aux *= v.auxMul;
    } else if constexpr (I == Inst::piano) {
        advance();
        x = (sinTurns(v.ph) + 0.5 * v.aux * sinTurns(2 * v.ph)
                + v.aux * v.aux * (0.25 * sinTurns(3 * v.ph) + 0.1 * sinTurns(5 * v.ph)))
            * v.env;
        v.aux *= v.auxMul;
    } else if constexpr (I == Inst::musicBox) {
        advance();
        x = (sinTurns(v.ph) + 0.3 * v.aux * sinTurns(4 * v.ph)) * v.env;
        v.aux *= v.auxMul;
    } else if constexpr (I == Inst::bassSoft) {
        advance();
        x = (sinTurns(v.ph) + 0.22 * tri()) * v.env;
    } else if constexpr (I == Inst::bassSaw || I == Inst::brass) {
        advanceBoth();
        constexpr bool saw = I == Inst::bassSaw;
        double s = (2 * v.ph - 1) + (2 * v.ph2 - 1);
        if (saw)
            s = std::tanh(1.8 * s);
        double f = saw ? 1500 * v.aux + 320 : 2600 * v.aux + 600;
        double k = f * m_radiansPerSample;
        k = k - 0.5 * k * k;
        v.lp1 += (s - v.lp1) * k;
        v.lp2 += (v.lp1 - v.lp2) * k;
        double y = saw ? 0.5 * sinTurns(v.ph) + v.lp2 : 0.6 * v.lp2;
        x = y * v.env;
        v.aux *= v.auxMul;
    } else if constexpr (I == Inst::kick || I == Inst::tom) {
        advance();
        double n = m_rng.noise();
        constexpr bool kick = I == Inst::kick;
        x = (n * v.aux * (kick ? 0.4 : 0.3) + sinTurns(v.ph) * (kick ? 1.3 : 1.0)) * v.env;
        v.inc = std::max(v.incFloor, v.inc * v.pitchMul);
        v.aux *= v.auxMul;
    } else if constexpr (I == Inst::snare) {
        advance();
        double n = m_rng.noise();
        v.lp1 += (n - v.lp1) * v.cut;
        x = (0.8 * v.aux * sinTurns(v.ph) + 0.7 * (n - v.lp1)) * v.env;
        v.aux *= v.auxMul;
    } else if constexpr (I == Inst::clap) {
        v.ph += 1 / m_sr;
        double n = m_rng.noise();
        v.lp1 += (n - v.lp1) * 0.35;
        v.lp2 += (v.lp1 - v.lp2) * 0.1;
        // Three 4 ms bursts 10 ms apart, then the tail at full level.
        double burst = v.ph >= 0.03 || std::fmod(v.ph, 0.01) < 0.004 ? 1.0 : 0.3;
        x = (v.lp1 - v.lp2) * 2.2 * burst * v.env;
    } else if constexpr (I == Inst::hat || I == Inst::openHat || I == Inst::shaker) {
        double n = m_rng.noise();
        v.lp1 += (n - v.lp1) * v.cut;
        v.lp2 += (n - v.lp1 - v.lp2) * v.cut;
        x = (n - v.lp1 - v.lp2) * 0.9 * v.env;
    } else {
        advance();
        x = 0.8 * sinTurns(v.ph) * v.env;
    }
    return x;
}

template<Inst I>
void VoicePool::renderVoice(Voice& voice, float* left, float* right, int frames, double leftGain, double rightGain)
{
    Voice v = voice; // a local copy stays in registers through the loop
    for (int i = 0; i < frames; ++i) {
        if (v.stage == 0) {
            v.env += v.attackInc;
            if (v.env >= 1) {
                v.env = 1;
                v.stage = 1;
            }
        } else {
            v.env *= v.stage == 1 ? v.holdMul : v.releaseMul;
        }
        if (v.stage < 2 && v.gate != Voice::neverReleased && --v.gate <= 0)
            v.stage = 2;
        if (v.stage != 0 && v.env < silence) {
            v.active = false;
            break;
        }
        double x = sample<I>(v);
        left[i] += float(x * leftGain);
        right[i] += float(x * rightGain);
    }
    voice = v;
}

void VoicePool::render(float* left, float* right, int frames, const double* trackGains, double master,
    const SoundControls& controls)
{
    for (Voice& v : m_voices) {
        if (!v.active)
            continue;
        double g = trackGains[v.track] * master;
        if (g <= 0 && controls.value(SoundControls::firstStyle + v.track) <= 0) {
            v.active = false;
            continue;
        }
        double leftGain = v.amp * v.gl * g;
        double rightGain = v.amp * v.gr * g;
        switch (v.inst) {
#define DIORAVEL_VOICE(name) \
    case Inst::name: \
        renderVoice<Inst::name>(v, left, right, frames, leftGain, rightGain); \
        break;
            DIORAVEL_VOICE(pad) DIORAVEL_VOICE(strings) DIORAVEL_VOICE(tremolo) DIORAVEL_VOICE(pluck)
            DIORAVEL_VOICE(bell) DIORAVEL_VOICE(epiano) DIORAVEL_VOICE(piano) DIORAVEL_VOICE(musicBox)
            DIORAVEL_VOICE(bassSoft) DIORAVEL_VOICE(bassSaw) DIORAVEL_VOICE(brass) DIORAVEL_VOICE(kick)
            DIORAVEL_VOICE(snare) DIORAVEL_VOICE(clap) DIORAVEL_VOICE(hat) DIORAVEL_VOICE(openHat)
            DIORAVEL_VOICE(shaker) DIORAVEL_VOICE(tick) DIORAVEL_VOICE(tom)
#undef DIORAVEL_VOICE
        }
    }
}

}
