#pragma once

#include "platform/audio/AlsaPcm.h"
#include "platform/audio/PacedPlayer.h"

#include <memory>

namespace dioravel {

// The sound card through ALSA's "default" device, played a long period at a time.
class AlsaAudioDevice final : public PacedPlayer {
public:
    explicit AlsaAudioDevice(int sampleRate = 44100)
        : PacedPlayer(std::make_unique<AlsaPcm>(sampleRate), sampleRate)
    {
    }
};

}
