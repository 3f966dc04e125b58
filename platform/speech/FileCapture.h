#pragma once

#include "platform/speech/AudioCapture.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

namespace dioravel {

// Sound files played as if a microphone heard them: each file in turn with a gap of silence after
// it, then silence until stop(), as a quiet room sounds. Delivered in real time times `speed`
// (0: as fast as the callback takes them). For tests and measurements.
class FileCapture final : public AudioCapture {
public:
    // Files are read whole and must share one rate; each is at most maxSeconds long.
    static constexpr double maxSeconds = 600;
    static Result<std::unique_ptr<FileCapture>> open(const std::vector<std::filesystem::path>& files, double gapSeconds,
        double speed = 1);
    ~FileCapture() override;

    AudioFormat format() const override { return m_format; }
    Result<void> start(Block onBlock) override;
    void stop() override;

    FileCapture(std::vector<float> samples, AudioFormat format, double speed)
        : m_samples(std::move(samples))
        , m_format(format)
        , m_speed(speed)
    {
    }

private:
    std::vector<float> m_samples; // interleaved, gaps included
    AudioFormat m_format;
    double m_speed;
    std::thread m_thread;
    std::atomic<bool> m_stop { false };
};

}
