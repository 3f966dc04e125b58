#pragma once

#include "core/App/Run/VoiceControl.h"
#include "core/World/MoodListener.h"

#include <memory>

namespace dioravel {

class VoiceMoodController;

// Hands the voice's accepted verdicts to the scenes of the delegate's windows while it lives
// (MoodWeather::apply).
class VoiceWeather final : public MoodListener {
public:
    void follow(std::weak_ptr<AppDelegate*> delegate) { m_delegate = std::move(delegate); }
    void moodJudged(ChatMood mood, double score) override;

private:
    std::weak_ptr<AppDelegate*> m_delegate;
};

// Puts the voice mood into the running program: `--voice-test` sentences go to the listener, and
// its accepted verdicts to the top-down scenes of the delegate's windows, through `weather`.
class VoiceWiring final : public VoiceControl {
public:
    // `voice` and `weather` must outlive the wiring, and `weather` must outlive `voice`.
    VoiceWiring(VoiceMoodController& voice, VoiceWeather& weather);

    void connect(AppDelegate& delegate) override;
    void analyze(const std::string& text, std::function<void()> judged) override;

    // The listener's privacy check: whether this process declares the microphone and speech usage texts.
    static bool canRequest();

private:
    VoiceMoodController& m_voice;
    VoiceWeather& m_weather;
};

}
