#pragma once

#include "platform/base/Result.h"

namespace dioravel {

class AudioMixer;

// Where the mix goes: a sound card through ALSA, or nothing at all for tests. A device plays one
// mixer, which must outlive it.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;

    // Opens the output and starts pulling the mixer; the error says why it could not.
    virtual Result<void> start(AudioMixer& mixer) = 0;
    // Stops pulling; the mixer's sources keep their state for resume().
    virtual void pause() = 0;
    virtual Result<void> resume() = 0;
    virtual bool running() const = 0;
    // Seconds until what is mixed now is heard: the sound already queued ahead of it.
    virtual double latency() const { return 0; }
};

}
