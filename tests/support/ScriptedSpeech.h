/*
 * Takes the place of microphone and recogniser in tests: starting the capture succeeds or fails as
 * its constructor was told, and each recognition request is stored with its handler until the test
 * answers it.
 */
#pragma once

#include "platform/speech/AudioCapture.h"
#include "platform/speech/SpeechRecognizer.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dioravel::test {

// A microphone that never sounds: the tests speak through the recogniser.
class SilentCapture final : public AudioCapture {
public:
    explicit SilentCapture(AudioFormat format, std::optional<std::string> startFailure = std::nullopt)
        : m_format(format)
        , m_startFailure(std::move(startFailure))
    {
    }
    AudioFormat format() const override { return m_format; }
    // The block is dropped uncalled, so code that waits for audio after a successful start gets
    // none.
    Result<void> start(Block) override
    {
        if (m_startFailure)
            return Error { *m_startFailure };
        return {};
    }
    void stop() override { }

private:
    AudioFormat m_format;
    std::optional<std::string> m_startFailure;
};

// Hands each request to the test, which answers for the recogniser.
class ScriptedRecognizer final : public SpeechRecognizer {
public:
    struct Job {
        std::shared_ptr<RecognitionRequest> request;
        Handler handler;
    };
    // Held by shared pointer, so a test that copies the pointer can still reach the jobs after
    // giving the recogniser away.
    std::shared_ptr<std::vector<Job>> jobs = std::make_shared<std::vector<Job>>();

    bool supportsOnDeviceRecognition() const override { return true; }
    void recognize(std::shared_ptr<RecognitionRequest> request, Handler handler) override
    {
        jobs->push_back({ std::move(request), std::move(handler) });
    }
};

}
