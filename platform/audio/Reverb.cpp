#include "platform/audio/Reverb.h"

#include <cmath>

namespace dioravel {

namespace {

// Delay lengths at 44.1 kHz, mutually prime so that the echoes do not line up; the right side's
// are longer by a few samples, which widens the hall.
constexpr std::array<int, 8> combDelays { 1433, 1601, 1753, 1867, 2053, 2251, 2399, 2617 };
constexpr std::array<int, 4> allPassDelays { 605, 479, 373, 251 };
constexpr int stereoSpread = 23;
constexpr double preDelaySeconds = 0.02;

constexpr float feedback = 0.86f;   // a long, large-room decay
constexpr float damping = 0.3f;     // highs die sooner than lows
constexpr float allPassGain = 0.5f;
constexpr float inputGain = 0.02f;  // eight combs ringing at 1 / (1 - feedback) sum to about 1

float flushed(float x) { return std::abs(x) < 1e-15f ? 0.0f : x; }

std::size_t scaled(int delay, double sampleRate)
{
    return std::size_t(std::max(1.0, std::round(delay * sampleRate / 44100.0)));
}

}

Reverb::Reverb(double sampleRate, double wet)
    : m_wet(wet)
    , m_preDelayLeft(scaled(int(preDelaySeconds * 44100), sampleRate), 0)
    , m_preDelayRight(m_preDelayLeft.size(), 0)
{
    for (std::size_t i = 0; i < combDelays.size(); ++i) {
        m_left.combs[i].line.assign(scaled(combDelays[i], sampleRate), 0);
        m_right.combs[i].line.assign(scaled(combDelays[i] + stereoSpread, sampleRate), 0);
    }
    for (std::size_t i = 0; i < allPassDelays.size(); ++i) {
        m_left.allPasses[i].line.assign(scaled(allPassDelays[i], sampleRate), 0);
        m_right.allPasses[i].line.assign(scaled(allPassDelays[i] + stereoSpread, sampleRate), 0);
    }
}

float Reverb::tail(Side& side, float input)
{
    float sum = 0;
    for (Comb& comb : side.combs) {
        float out = comb.line[comb.at];
        comb.store = flushed(out * (1 - damping) + comb.store * damping);
        comb.line[comb.at] = input + comb.store * feedback;
        if (++comb.at == comb.line.size())
            comb.at = 0;
        sum += out;
    }
    for (AllPass& pass : side.allPasses) {
        float delayed = pass.line[pass.at];
        pass.line[pass.at] = flushed(sum + delayed * allPassGain);
        sum = delayed - sum * allPassGain;
        if (++pass.at == pass.line.size())
            pass.at = 0;
    }
    return sum;
}

void Reverb::process(float* left, float* right, int frames)
{
    const float wet = float(m_wet);
    const float dry = float(1 - m_wet);
    for (int i = 0; i < frames; ++i) {
        float inL = m_preDelayLeft[m_preAt];
        float inR = m_preDelayRight[m_preAt];
        m_preDelayLeft[m_preAt] = left[i];
        m_preDelayRight[m_preAt] = right[i];
        if (++m_preAt == m_preDelayLeft.size())
            m_preAt = 0;
        // Both sides feed both halls a little, so a hard-panned note still fills the room.
        float mono = (inL + inR) * 0.5f;
        float tailL = tail(m_left, (0.7f * inL + 0.3f * mono) * inputGain);
        float tailR = tail(m_right, (0.7f * inR + 0.3f * mono) * inputGain);
        left[i] = dry * left[i] + wet * tailL;
        right[i] = dry * right[i] + wet * tailR;
    }
}

}
