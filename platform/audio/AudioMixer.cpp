/*
 * Renders both sources block by block into scratch buffers, then sums, scales, limits and
 * interleaves them. While the level is steady, groups of four quiet frames take a vector path; a
 * gliding level, a loud group or a short remainder goes frame by frame through softLimit(). The
 * level carries over between calls, so a glide runs on across blocks.
 */
#include "platform/audio/AudioMixer.h"

#include "platform/audio/SoftLimit.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace dioravel {

namespace {

using Four = float __attribute__((vector_size(16)));
using FourBits = std::int32_t __attribute__((vector_size(16)));

Four load(const float* from)
{
    // Copied rather than dereferenced, because `from` may lie at an address that is not a multiple
    // of 16.
    Four v;
    std::memcpy(&v, from, sizeof v);
    return v;
}

// Mixes frames at one gain four at a time while all four of both sides are under the limiter's
// knee, where it leaves a sample as it is; gives where it stopped, at the first group that is not.
int mixUnderKnee(float* out, const float* musicLeft, const float* musicRight, const float* weatherLeft,
    const float* weatherRight, int frames, float gain)
{
    constexpr std::int32_t magnitudeBits = 0x7fffffff;
    int i = 0;
    for (; i + 4 <= frames; i += 4) {
        const Four l = (load(musicLeft + i) + load(weatherLeft + i)) * gain;
        const Four r = (load(musicRight + i) + load(weatherRight + i)) * gain;
        // Clearing the sign bit gives the absolute value, so one comparison covers both
        // polarities.
        const FourBits under = (Four(FourBits(l) & magnitudeBits) <= softLimitKnee)
            & (Four(FourBits(r) & magnitudeBits) <= softLimitKnee);
        if ((under[0] & under[1] & under[2] & under[3]) == 0)
            break;
        // Interleaves the sides: low becomes L0 R0 L1 R1 and high becomes L2 R2 L3 R3.
        const Four low = __builtin_shufflevector(l, r, 0, 4, 1, 5), high = __builtin_shufflevector(l, r, 2, 6, 3, 7);
        std::memcpy(out + 2 * i, &low, sizeof low);
        std::memcpy(out + 2 * i + 4, &high, sizeof high);
    }
    return i;
}

}

AudioMixer::AudioMixer(StereoSource& music, StereoSource& weather, double sampleRate)
    : m_music(music)
    , m_weather(weather)
    , m_reverb(sampleRate)
    , m_levelStep(float(1 / (levelGlideSeconds * sampleRate)))
    , m_musicLeft(maxBlock)
    , m_musicRight(maxBlock)
    , m_weatherLeft(maxBlock)
    , m_weatherRight(maxBlock)
{
}

void AudioMixer::mix(float* interleaved, int frames)
{
    for (int done = 0; done < frames;) {
        int n = std::min(maxBlock, frames - done);
        m_music.render(m_musicLeft.data(), m_musicRight.data(), n);
        // Runs in place before the weather is added, which keeps the weather out of the reverb.
        m_reverb.process(m_musicLeft.data(), m_musicRight.data(), n);
        m_weather.render(m_weatherLeft.data(), m_weatherRight.data(), n);
        const float volume = m_volume.load(std::memory_order_relaxed);
        const float target = m_levelTarget.load(std::memory_order_relaxed);
        if (m_level < 0)
            m_level = target;
        float* out = interleaved + 2 * done;
        for (int i = 0; i < n; ++i) {
            // Tried again after each single frame, so one loud group does not hold the rest of the
            // block on the slow path.
            if (m_level == target) // a steady level: most samples pass the limiter as they are
                i += mixUnderKnee(out + 2 * i, m_musicLeft.data() + i, m_musicRight.data() + i,
                    m_weatherLeft.data() + i, m_weatherRight.data() + i, n - i, m_level * volume);
            if (i == n)
                break;
            std::size_t k = std::size_t(i);
            // min and max stop the glide exactly on the target, which the equality test above
            // relies on.
            m_level = m_level < target ? std::min(target, m_level + m_levelStep) : std::max(target, m_level - m_levelStep);
            const float gain = m_level * volume;
            out[2 * i] = softLimit((m_musicLeft[k] + m_weatherLeft[k]) * gain);
            out[2 * i + 1] = softLimit((m_musicRight[k] + m_weatherRight[k]) * gain);
        }
        done += n;
    }
}

}
