#pragma once

#include "platform/base/Result.h"

namespace dioravel {

// Where a player writes its sound: interleaved float stereo frames into a ring of `bufferFrames`.
// An output may hold the writer back until the sound is played (a sound card, a sound server) or
// take everything at once (ALSA's null device); the player paces itself either way. Used from one
// thread at a time, after open().
class PcmOutput {
public:
    virtual ~PcmOutput() = default;

    virtual Result<void> open() = 0;
    virtual long bufferFrames() const = 0;
    // How much room the player waits for before it writes again.
    virtual long periodFrames() const = 0;

    // Returns once a period fits, `wakeFd` is readable or `timeoutMs` have passed.
    virtual void wait(int wakeFd, int timeoutMs) = 0;
    // Frames that fit now, or a negative error for recover().
    virtual long room() = 0;
    // Frames taken (fewer when full), or a negative error for recover().
    virtual long write(const float* interleaved, long frames) = 0;
    // Brings the output back after an error such as an underrun; false when it is gone for good.
    virtual bool recover(long error) = 0;
    // Stops at once, forgetting what is queued; prepare() readies it for writing again.
    virtual void drop() = 0;
    virtual Result<void> prepare() = 0;
};

}
