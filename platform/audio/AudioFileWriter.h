#pragma once

#include "platform/base/Result.h"

#include <filesystem>
#include <memory>

namespace dioravel {

// Writes a stereo file of 32-bit float samples, whole or not at all: the samples go to a
// temporary file beside the target, which commit() moves into place. A writer dropped without a
// successful commit removes its temporary file, so a failed write leaves nothing behind and never
// touches a file already at the target. The target's extension chooses the container: ".wav",
// ".aif"/".aiff" or ".caf".
class AudioFileWriter {
public:
    static Result<AudioFileWriter> create(const std::filesystem::path& target, int sampleRate);

    AudioFileWriter(AudioFileWriter&&) noexcept;
    AudioFileWriter& operator=(AudioFileWriter&&) noexcept;
    ~AudioFileWriter();

    Result<void> write(const float* left, const float* right, int frames);
    Result<void> commit();

private:
    struct State;
    explicit AudioFileWriter(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};

}
