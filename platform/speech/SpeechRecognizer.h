#pragma once

#include "platform/speech/RecognitionRequest.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace dioravel {

struct RecognitionResult {
    std::string text; // the best transcription so far
    bool isFinal = false;
    std::optional<std::string> error;
    // Seconds of the request's audio worked through when this result was made.
    double heardSeconds = 0;
};

// Turns the audio of requests into text. Results reach the handler on the recogniser's own
// thread: a partial one for each piece of audio worked through (its text may be unchanged), a
// final one after the request's audio ended, an error when recognition failed; nothing once the
// request is cancelled.
class SpeechRecognizer {
public:
    using Handler = std::function<void(RecognitionResult)>;

    virtual ~SpeechRecognizer() = default;
    virtual bool supportsOnDeviceRecognition() const = 0;
    // Requests are recognised one after another, in the order given.
    virtual void recognize(std::shared_ptr<RecognitionRequest> request, Handler handler) = 0;
};

}
