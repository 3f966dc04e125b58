#pragma once

#include "platform/base/Result.h"
#include "platform/speech/AudioCapture.h"
#include "platform/speech/SpeechRecognizer.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace dioravel {

// What the voice listener uses of the machine: the program gives it the real ones, tests their own.
struct VoiceDevices {
    // Whether this process may ask for the microphone and speech at all.
    std::function<bool()> canRequest;
    // Linux asks no consent: the microphone is granted when a capture device opens.
    std::function<Result<std::unique_ptr<AudioCapture>>()> openMicrophone;
    // Loads the recogniser; runs on a worker thread.
    std::function<Result<std::unique_ptr<SpeechRecognizer>>()> loadRecognizer;

    // ALSA's default capture device and pocketsphinx's US English model.
    static VoiceDevices system(std::function<bool()> canRequest);
    // Sound files played in real time as the microphone hears them, each followed by a gap of
    // silence, and the same recogniser: for tests and measurements.
    static VoiceDevices playing(std::vector<std::filesystem::path> files, double gapSeconds);
};

}
