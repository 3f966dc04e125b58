#pragma once

#include "platform/base/Result.h"

#include <cstddef>
#include <functional>

namespace dioravel {

struct AudioFormat {
    double sampleRate = 0;
    int channels = 0;
};

// A source of recorded sound: a microphone or, in tests, sound files. Blocks of interleaved float
// samples reach the callback on a thread of the capture's own until stop().
class AudioCapture {
public:
    static constexpr std::size_t blockFrames = 2048;
    using Block = std::function<void(const float* interleaved, std::size_t frames)>;

    virtual ~AudioCapture() = default;
    virtual AudioFormat format() const = 0;
    virtual Result<void> start(Block onBlock) = 0;
    // Returns once no block is being delivered any more.
    virtual void stop() = 0;
};

}
