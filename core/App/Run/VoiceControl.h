#pragma once

#include <functional>
#include <string>

namespace dioravel {

class AppDelegate;

// The voice mood as the delegate drives it (VoiceWiring). Main thread only.
class VoiceControl {
public:
    virtual ~VoiceControl() = default;

    // Told the delegate at launch, so that the verdicts reach the scenes of its windows.
    virtual void connect(AppDelegate& delegate) = 0;
    // Scores a sentence as if it had been spoken; `judged` is called once its verdict or failure
    // has been told.
    virtual void analyze(const std::string& text, std::function<void()> judged) = 0;
};

}
