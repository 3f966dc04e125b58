#pragma once

#include "core/World/MoodListener.h"

#include <memory>

namespace dioravel {

class AppDelegate;
struct DelegateServices;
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
// its accepted verdicts to the top-down scenes of the delegate's windows.
namespace VoiceWiring {

// `weather` must outlive `voice`.
void install(DelegateServices& services, VoiceMoodController& voice, VoiceWeather& weather);

// The listener's privacy check: whether this process declares the microphone and speech usage texts.
bool canRequest();

}

}
