#include "platform/audio/AudioMixer.h"

#include "platform/audio/SoftLimit.h"

#include <algorithm>

namespace dioravel {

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
        m_reverb.process(m_musicLeft.data(), m_musicRight.data(), n);
        m_weather.render(m_weatherLeft.data(), m_weatherRight.data(), n);
        const float volume = m_volume.load(std::memory_order_relaxed);
        const float target = m_levelTarget.load(std::memory_order_relaxed);
        if (m_level < 0)
            m_level = target;
        float* out = interleaved + 2 * done;
        for (int i = 0; i < n; ++i) {
            std::size_t k = std::size_t(i);
            m_level = m_level < target ? std::min(target, m_level + m_levelStep) : std::max(target, m_level - m_levelStep);
            const float gain = m_level * volume;
            out[2 * i] = softLimit((m_musicLeft[k] + m_weatherLeft[k]) * gain);
            out[2 * i + 1] = softLimit((m_musicRight[k] + m_weatherRight[k]) * gain);
        }
        done += n;
    }
}

}
