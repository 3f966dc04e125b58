#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

namespace dioravel {

// The audio of one utterance on its way to a recogniser: 16 kHz mono samples appended by the
// capture thread and taken by the recogniser's thread. Once the audio has ended or the request was
// cancelled, nothing more is appended.
class RecognitionRequest {
public:
    static constexpr int sampleRate = 16000;
    // A recogniser far behind drops audio beyond this rather than grow without end.
    static constexpr std::size_t maxPendingSamples = std::size_t(sampleRate) * 60;

    void append(std::span<const std::int16_t> samples);
    void endAudio();
    // Ends the audio where the recogniser has got to and hands back what it has not taken: the
    // sound after an utterance's close belongs to the next one.
    std::vector<std::int16_t> endAudioWhereTaken();
    // No results are wanted any more.
    void cancel();
    bool cancelled() const { return m_cancelled.load(); }
    // Seconds of audio appended so far (what was dropped not counted).
    double appendedSeconds() const { return double(m_appended.load()) / sampleRate; }

    // Recogniser side: waits for audio and puts up to `most` samples of it into `into` (replacing
    // what it held); false once the audio ended and all of it was taken, or at once when cancelled.
    bool take(std::vector<std::int16_t>& into, std::size_t most);

private:
    std::mutex m_lock;
    std::condition_variable m_ready;
    std::vector<std::int16_t> m_pending;
    std::size_t m_taken = 0; // of m_pending
    bool m_ended = false;
    std::atomic<bool> m_cancelled { false };
    std::atomic<std::size_t> m_appended { 0 };
};

}
