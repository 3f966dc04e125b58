/*
 * Runs the mixer on the caller's thread, and only when pull() asks for frames.
 */
#include "platform/audio/NullAudioDevice.h"

#include "platform/audio/AudioMixer.h"

namespace dioravel {

Result<void> NullAudioDevice::start(AudioMixer& mixer)
{
    m_mixer = &mixer;
    m_running = true;
    return {};
}

Result<void> NullAudioDevice::resume()
{
    if (!m_mixer)
        return Error { "not started" };
    m_running = true;
    return {};
}

const std::vector<float>& NullAudioDevice::pull(int frames)
{
    if (!m_running || frames <= 0)
        return m_empty;
    // The reference returned points into m_blocks, so a later pull() may invalidate it when the
    // vector grows.
    std::vector<float>& block = m_blocks.emplace_back(std::size_t(2 * frames), 0.0f);
    m_mixer->mix(block.data(), frames);
    return block;
}

}
